// The keypad on which staff type their 4-digit code: four dots, an error line, and twelve keys, or
// the digits and Backspace of a physical keyboard (the pad takes the focus when first shown); hands
// the code to its owner 60 ms after the fourth digit. Each refusal the owner counts clears the dots,
// so a second wrong code identical to the first does not leave four dots and dead keys.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

class PavePin : public moteur::ElementAvecEtat {
public:
    PavePin(std::function<void(const std::string&)> onCode, std::optional<std::string> erreur = {},
            bool occupe = false, bool sombre = false, moteur::Cle cle = {})
        : PavePin(std::move(onCode), std::move(erreur), occupe, sombre, 0, std::move(cle)) {}
    PavePin(std::function<void(const std::string&)> onCode, std::optional<std::string> erreur, bool occupe,
            bool sombre, unsigned refus, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), onCode(std::move(onCode)), erreur(std::move(erreur)),
          occupe(occupe), sombre(sombre), refus(refus) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::function<void(const std::string&)> onCode; // its result is not awaited
    std::optional<std::string> erreur;
    bool occupe;
    bool sombre; // for an ink background
    // How many codes the owner has refused: a new count clears the code typed, whatever the error
    // text (the same text twice included).
    unsigned refus;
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
