/*
 * Builds and updates the render box of an Opacite element: a kit::RenduOpacite is created with the
 * element's opacity, and each rebuild passes the new opacity to the same box.
 */
#include "ui/opacite.h"

#include "moteur/rendu/peinture_selon_taille.h"

namespace {
// Painting by its size alone (see peinture_selon_taille.h).
[[maybe_unused]] const bool opaciteSelonTaille = moteur::declarerPeintSelonTaille(typeid(kit::RenduOpacite));
} // namespace

auto ::Opacite::creerRendu() const -> std::unique_ptr<moteur::RenduBoite> {
    return std::make_unique<kit::RenduOpacite>(opacite);
}

void ::Opacite::mettreAJourRendu(moteur::RenduBoite& r) const {
    static_cast<kit::RenduOpacite&>(r).definirOpacite(opacite);
}
