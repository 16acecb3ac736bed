#include "ui/opacite.h"

std::unique_ptr<moteur::RenduBoite> Opacite::creerRendu() const {
    return std::make_unique<kit::RenduOpacite>(opacite);
}

void Opacite::mettreAJourRendu(moteur::RenduBoite& r) const {
    static_cast<kit::RenduOpacite&>(r).definirOpacite(opacite);
}
