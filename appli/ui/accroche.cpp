/*
 * Ties render objects to the device-pixel grid of a snapping root. The root element creates or
 * updates its render object, which passes on its remainder only when its own size keeps it on the
 * grid. Snapping render objects find that root by walking up their parents, and Milieu places a
 * root at the screen centre.
 */
#include "ui/accroche.h"

#include "moteur/base/accrochage.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/rendu/peinture_selon_taille.h"

#include <cmath>
#include <typeinfo>

using moteur::Decalage;

namespace {
bool entier(double v) {
    // A tolerance of 1e-6 absorbs the rounding of half the size times the ratio, so 150.0000001
    // still counts as whole.
    return std::abs(v - std::round(v)) <= 1e-6;
}
} // namespace

Decalage RenduRacineAccroche::resteRendu() const {
    if (!aUneTaille()) return {};
    // A box 301 wide at grille 1 gives a = 150.5, which is not whole, so its remainder is (0, 0);
    // a box 300 wide gives 150 and keeps it.
    const double a = taille().largeur / 2 * m_grille, b = taille().hauteur / 2 * m_grille;
    return entier(a) && entier(b) ? m_reste : Decalage{};
}

std::unique_ptr<moteur::RenduBoite> RacineAccroche::creerRendu() const {
    return std::make_unique<RenduRacineAccroche>(reste, grille);
}

void RacineAccroche::mettreAJourRendu(moteur::RenduBoite& r) const {
    auto& racine = static_cast<RenduRacineAccroche&>(r);
    racine.definirReste(reste);
    racine.definirGrille(grille);
}

namespace kit {

const RenduRacineAccroche* DansLaGrille::racine() const {
    // Asked at every paint of every snapping object: the exact type is compared (the snapping root has
    // no subclass), much cheaper than a cast through each ancestor's class hierarchy.
    for (const moteur::RenduBoite* p = parent(); p; p = p->parent())
        if (typeid(*p) == typeid(RenduRacineAccroche)) return static_cast<const RenduRacineAccroche*>(p);
    return nullptr;
}

Decalage DansLaGrille::origine() const {
    return Decalage::de(transformationVers(racine()).map(QPointF(0, 0)));
}

Decalage DansLaGrille::reste() const {
    const RenduRacineAccroche* r = racine();
    return r ? r->resteRendu() : Decalage{};
}

Milieu::Place Milieu::placer(moteur::Taille ecran, double r) {
    const double cx = moteur::accrocher(ecran.largeur / 2, r), cy = moteur::accrocher(ecran.hauteur / 2, r);
    // The second pair is what snapping took off each half of the screen, so centre plus reste is
    // the exact middle of the screen.
    return {{cx, cy}, {ecran.largeur / 2 - cx, ecran.hauteur / 2 - cy}};
}

moteur::PtrElement Milieu::construire(moteur::Contexte& ctx) const {
    const moteur::Media media = moteur::DonneesMedia::de(ctx);
    const Place p = placer(media.taille, media.ratio);
    // Shifting the content by half its own size makes its middle, not its corner, land on the
    // snapped centre.
    auto contenu = moteur::cree<moteur::TranslationFractionnelle>(
        Decalage{-0.5, -0.5}, moteur::cree<RacineAccroche>(p.reste, media.ratio, enfant));
    return moteur::cree<moteur::Pile>(
        moteur::Enfants{moteur::cree<moteur::Positionne>(
            moteur::Bords{.gauche = p.centre.dx, .haut = p.centre.dy}, contenu)},
        moteur::Alignement::hautGauche(), moteur::AjustementPile::etendre);
}

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool racineSelonTaille = moteur::declarerPeintSelonTaille(typeid(RenduRacineAccroche), true);
} // namespace

} // namespace kit
