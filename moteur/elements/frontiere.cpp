/*
 * Gives the repaint boundary its render object, passing the background only when fully opaque
 * (alpha 255).
 */
#include "moteur/elements/frontiere.h"

#include "moteur/rendu/frontiere_peinture.h"

namespace moteur {

std::unique_ptr<RenduBoite> FrontierePeinture::creerRendu() const {
    return std::make_unique<RenduFrontierePeinture>();
}

void FrontierePeinture::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduFrontierePeinture&>(r).definirFond(fond && fond->alpha() == 255 ? fond : std::nullopt);
}

} // namespace moteur
