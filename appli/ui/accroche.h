// The pixel grid the staff screens snap to: the snapping root that a centred dialog puts around its
// content (with the sub-pixel remainder of its position), the base of every render object that
// snaps, and the centring of a dialog on the device pixel nearest the screen centre.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <cmath>

// The root of a snapping grid: render objects below it snap in its coordinates, shifted by `reste`.
class RenduRacineAccroche : public moteur::RenduBoiteEnfant {
public:
    RenduRacineAccroche(moteur::Decalage reste = {}, double grille = 1) : m_reste(reste), m_grille(grille) {}
    void definirReste(moteur::Decalage d) {
        if (moteur::changer(m_reste, d)) marquerPeinture();
    }
    void definirGrille(double r) {
        if (moteur::changer(m_grille, r)) marquerPeinture();
    }
    moteur::Decalage reste() const { return m_reste; }
    double grille() const { return m_grille; }
    // The remainder the snapping render objects below use: `reste` only when the root's top-left
    // corner falls on the pixel grid (half its size a whole number of device pixels), else (0, 0).
    moteur::Decalage resteRendu() const;

private:
    moteur::Decalage m_reste;
    double m_grille;
};

class RacineAccroche : public moteur::ElementRenduEnfant {
public:
    RacineAccroche(moteur::Decalage reste, double grille, moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), reste(reste), grille(grille) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    moteur::Decalage reste;
    double grille;
};

namespace kit {

// The device-pixel line nearest v (halves going up), also when v × r lands a rounding error below
// a half: a remainder of −1/3 at r = 1.5 is −0.5 device pixel, snapped to 0 as on paper.
inline double pixelsGrille(double v, double r) {
    return std::floor(v * r + 0.5 + 1e-7);
}
inline double accrocherGrille(double v, double r) {
    return pixelsGrille(v, r) / r;
}

// Base of the render objects that snap: their position in the nearest snapping root above them
// (looked up again whenever asked, so a render object moved under another root follows it).
class DansLaGrille : public moteur::RenduBoiteEnfant {
public:
    // The nearest snapping root above, or none.
    const RenduRacineAccroche* racine() const;
    // The top-left corner in the root's coordinates (the view's when there is no root).
    moteur::Decalage origine() const;
    // The root's remainder, (0, 0) without a root.
    moteur::Decalage reste() const;
};

// Centres `enfant` on the device pixel nearest the screen centre, wrapped in a snapping root that
// carries the remainder, over the whole screen.
class Milieu : public moteur::ElementSansEtat {
public:
    explicit Milieu(moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), enfant(std::move(enfant)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    struct Place {
        moteur::Decalage centre; // cx, cy
        moteur::Decalage reste;
    };
    // For a screen of size `ecran` at ratio r.
    static Place placer(moteur::Taille ecran, double r);

    moteur::PtrElement enfant;
};

} // namespace kit
