#include "moteur/elements/frontiere.h"

#include "moteur/rendu/frontiere_peinture.h"

namespace moteur {

std::unique_ptr<RenduBoite> FrontierePeinture::creerRendu() const {
    return std::make_unique<RenduFrontierePeinture>();
}

} // namespace moteur
