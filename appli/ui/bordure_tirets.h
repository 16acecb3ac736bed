// A rounded box with a dashed outline whose dashes close evenly around the corners: empty states,
// free tables, empty photo slots.
#pragma once

#include "moteur/base/couleur.h"
#include "moteur/base/marges.h"
#include "moteur/elements/composants.h"

#include <QPainterPath>
#include <optional>

class BordureTirets : public moteur::ElementSansEtat {
public:
    BordureTirets(moteur::Couleur couleur, double rayon, std::optional<moteur::Couleur> fond,
                  moteur::Marges remplissage, moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), couleur(couleur), rayon(rayon), fond(fond),
          remplissage(remplissage), enfant(std::move(enfant)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    moteur::Couleur couleur;
    double rayon;
    std::optional<moteur::Couleur> fond;
    moteur::Marges remplissage;
    moteur::PtrElement enfant;
};

namespace tirets {
inline constexpr double trait = 6, espaceIdeal = 4, epaisseur = 2;

// The gap that makes dashes of `t` fill a closed contour of length `L` exactly, the nearest to `e`
// (n + 1 dashes on a tie). A contour too short for two dashes gets one.
double _meilleurEspace(double L, double t, double e);
// The middle line of a 2-px stroke lying just inside a w × h box of corner radius r, clockwise
// from the end of the top-left corner.
QPainterPath _contour(double w, double h, double r);
// Where the dashes go: pieces of the contour, empty for an empty box.
QPainterPath _traits(double w, double h, double r);
} // namespace tirets
