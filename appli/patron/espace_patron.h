// The frame of the open owner space: the sections the role may use in the chosen venue, a dark
// side bar from 768 px (bottom tabs and a top bar below), and the page of the current section,
// keyed by section and venue so that no page state of one venue shows under another.
#pragma once

#include "patron/rubriques.h"

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <string>

class EspacePatron : public moteur::ElementAvecEtat {
public:
    explicit EspacePatron(std::string section, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), section(std::move(section)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string section;
};

// Opens a section on the owner web portal (portal + "/" + venue id + path); an information toast
// when the platform cannot open it.
void ouvrirSurLeWeb(moteur::Contexte& ctx, const std::string& etablissement, const Rubrique& rubrique);

// Gives its child the width it asks for and a height rounded up to a whole logical pixel.
class RenduHauteurEntiere : public moteur::RenduBoiteEnfant {
protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;
};

class HauteurEntiere : public moteur::ElementRenduEnfant {
public:
    using ElementRenduEnfant::ElementRenduEnfant;
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override {
        return std::make_unique<RenduHauteurEntiere>();
    }
};
