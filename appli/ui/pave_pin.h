// The keypad on which staff type their 4-digit code: four dots, an error line, and twelve keys, or
// the digits and Backspace of a physical keyboard (the pad takes the focus when first shown); hands
// the code to its owner 60 ms after the fourth digit.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

class PavePin : public moteur::ElementAvecEtat {
public:
    PavePin(std::function<void(const std::string&)> onCode, std::optional<std::string> erreur = {},
            bool occupe = false, bool sombre = false, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), onCode(std::move(onCode)), erreur(std::move(erreur)),
          occupe(occupe), sombre(sombre) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::function<void(const std::string&)> onCode; // its result is not awaited
    std::optional<std::string> erreur;
    bool occupe;
    bool sombre; // for an ink background
};

// One key of the pad: a 60-px box that shrinks slightly while pressed; no action = disabled.
class _Touche : public moteur::ElementAvecEtat {
public:
    _Touche(bool sombre, std::function<void()> action, std::string libelle, moteur::PtrElement enfant,
            moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), sombre(sombre), action(std::move(action)),
          libelle(std::move(libelle)), enfant(std::move(enfant)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return libelle; }

    bool sombre;
    std::function<void()> action;
    std::string libelle;
    moteur::PtrElement enfant;
};
