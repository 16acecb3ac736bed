/*
 * Draws a dashed border around padded content. The border's middle line is built as a
 * rounded-rectangle path, measured, and cut into dashes whose gap is stretched or shrunk so they
 * fit the length evenly. The dashes are then painted over an optional rounded fill.
 */
#include "ui/bordure_tirets.h"

#include "ui/decalage_texte.h"

#include "moteur/base/chemin.h"
#include "moteur/base/decoration.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/rendu/contexte_peinture.h"

#include <algorithm>
#include <cmath>

using namespace moteur;

namespace tirets {

double _meilleurEspace(double L, double t, double e) {
    // n is how many dash-plus-gap periods fit; g1 spaces n + 1 dashes and g2 spaces n, and the one
    // nearer the ideal gap wins. With L = 100, t = 6 and e = 4, n = 10, g1 ≈ 3.09 and g2 = 4, so
    // the gap is 4.
    const double n = std::floor(L / (t + e));
    const double g1 = (L - t * (n + 1)) / (n + 1);
    if (n < 1) return std::max(g1, 0.0); // one dash: with a gap of 0 it still stops at the end
    const double g2 = (L - t * n) / n;
    // A negative g1 means n + 1 dashes overflow, so n dashes are used; n is at least 1 here, so g2
    // never divides by zero.
    if (g1 <= 0) return g2;
    return std::abs(g1 - e) <= std::abs(g2 - e) ? g1 : g2;
}

QPainterPath _contour(double w, double h, double r) {
    QPainterPath p;
    if (w <= 0 || h <= 0) return p;
    // The stroke's middle runs 1 px inside; a radius under 1 gives square corners, and a radius
    // past half the box is held there, as a browser does.
    r = std::clamp(r, 1.0, std::max(1.0, std::min(w, h) / 2));
    // For a box 100 × 40 with radius 30, r is held at 20, so the arcs have a radius of 19.
    const double a = r - 1; // radius of the middle line
    p.moveTo(r, 1);
    p.lineTo(w - r, 1);
    p.arcTo(QRectF(w - r - a, r - a, 2 * a, 2 * a), 90, -90);
    p.lineTo(w - 1, h - r);
    p.arcTo(QRectF(w - r - a, h - r - a, 2 * a, 2 * a), 0, -90);
    p.lineTo(r, h - 1);
    p.arcTo(QRectF(r - a, h - r - a, 2 * a, 2 * a), 270, -90);
    p.lineTo(1, r);
    p.arcTo(QRectF(r - a, r - a, 2 * a, 2 * a), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath _traits(double w, double h, double r) {
    QPainterPath res;
    const QPainterPath contour = _contour(w, h, r);
    if (contour.isEmpty()) return res;
    const MesureChemin mesure(contour);
    const double L = mesure.longueur();
    if (L <= 0) return res;
    // The gap is chosen on the whole-pixel length; dashes start at 0, and the last one is cut at
    // L.
    const double g = _meilleurEspace(std::trunc(L), trait, espaceIdeal);
    for (double d = 0; d < L; d += trait + g)
        res.addPath(mesure.extraire(d, std::min(d + trait, L)));
    return res;
}

} // namespace tirets

namespace {

class PeintreTirets : public Peintre {
public:
    PeintreTirets(Couleur couleur, double rayon, std::optional<Couleur> fond)
        : couleur(couleur), rayon(rayon), fond(fond) {}

    void peindre(ContextePeinture& ctx, Taille taille) const override {
        if (taille.largeur <= 0 || taille.hauteur <= 0) return;
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        if (fond) {
            p.setPen(Qt::NoPen);
            p.setBrush(fond->qt());
            // The fill's radius is held within half the smaller side, as the path's radius is.
            const double r = std::clamp(rayon, 0.0, std::min(taille.largeur, taille.hauteur) / 2);
            p.drawRoundedRect(QRectF(0, 0, taille.largeur, taille.hauteur), r, r);
        }
        // Flat caps keep each dash exactly its measured length.
        QPen stylo(couleur.qt(), tirets::epaisseur, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(stylo);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tirets::_traits(taille.largeur, taille.hauteur, rayon));
        p.restore();
    }
    bool doitRepeindre(const Peintre& ancien) const override {
        const auto* a = dynamic_cast<const PeintreTirets*>(&ancien);
        // A painter of another type, or any changed field, repaints.
        return !a || a->couleur != couleur || a->rayon != rayon || a->fond != fond;
    }

    Couleur couleur;
    double rayon;
    std::optional<Couleur> fond;
};

} // namespace

PtrElement BordureTirets::construire(Contexte& ctx) const {
    const double b = tirets::epaisseur;
    // Each side adds the stroke thickness, so the content clears the dashes.
    const Marges interieur{remplissage.gauche + b, remplissage.haut + b, remplissage.droite + b,
                           remplissage.bas + b};
    // The drawing is pinned to all four edges, while the padded child is the stack's only
    // unpositioned child.
    return cree<Pile>(
        Enfants{cree<Positionne>(
                    Bords{.gauche = 0, .haut = 0, .droite = 0, .bas = 0},
                    // On whole device pixels, like a drawing.
                    cree<DecalageTexte>(std::nullopt, std::nullopt, DonneesMedia::de(ctx).ratio,
                                        cree<Dessin>(std::make_shared<PeintreTirets>(couleur, rayon, fond)))),
                cree<Rembourrage>(interieur, enfant)});
}
