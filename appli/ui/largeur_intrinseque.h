// Sizes its child to the child's widest natural width (within the constraints): a popup menu as
// wide as its longest entry, every entry stretched to that width.
#pragma once

#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

namespace kit {

class RenduLargeurIntrinseque : public moteur::RenduBoiteEnfant {
protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;
    double calculerLargeurMin(double h) override { return calculerLargeurMax(h); }

private:
    moteur::Contraintes resserrer(const moteur::Contraintes& c);
};

class LargeurIntrinseque : public moteur::ElementRenduEnfant {
public:
    using ElementRenduEnfant::ElementRenduEnfant;
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override {
        return std::make_unique<RenduLargeurIntrinseque>();
    }
};

} // namespace kit
