/*
 * Builds the small staff-screen elements from generic boxes and two custom painters. The check box
 * and the card are plain decorated boxes. The logo is the bundled SVG clipped to a rounded square.
 * The striped band sizes a Dessin driven by PeintreBande, whose stripe geometry is shared with the
 * static rouge test through the geometrie helper.
 */
#include "ui/petits_elements.h"

#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/assets.h"
#include "ui/boite.h"
#include "ui/decalage_texte.h"

#include "moteur/base/decoration.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/images.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/contexte_peinture.h"

#include <QPainterPath>
#include <QPen>
#include <cmath>

using moteur::PtrElement;

PtrElement CaseACocher::construire(moteur::Contexte&) const {
    // When checked, the fill and the border both use the primary colour; when unchecked, the box
    // is white with the check-box border colour.
    const moteur::Couleur fond = coche ? Couleurs::primaire.rgba() : Couleurs::blanc.rgba();
    const moteur::Couleur bord = coche ? Couleurs::primaire.rgba() : Couleurs::bordureCase.rgba();
    PtrElement caseBoite = boite(
        {.decoration = moteur::DecorationBoite{.couleur = fond,
                                               .bordure = moteur::Bordure::toutes(bord, 1),
                                               .rayons = moteur::Rayons::tous(2)},
         .largeur = 13,
         .hauteur = 13,
         .enfant = coche ? moteur::cree<moteur::Dessin>(std::make_shared<kit::PeintreCoche>()) : nullptr});
    // The 13 × 20 area gives a larger tap target than the 13 × 13 box, which is aligned
    // centre-left inside it.
    PtrElement zone = moteur::cree<moteur::BoiteTaillee>(
        13.0, 20.0, moteur::cree<moteur::Aligner>(moteur::Alignement::centreGauche(), caseBoite));
    // The callback and the opposite value are captured when the element is built, so a tap always
    // reports the negation of the coche value that was drawn.
    auto rappel = onChange;
    const bool nouveau = !coche;
    auto basculer = [rappel, nouveau] {
        if (rappel) rappel(nouveau);
    };
    // The same toggle serves as the tap handler and as the assistive action, so both paths give
    // the same result.
    return moteur::cree<moteur::Semantique>(
        moteur::InfosSemantiques{.libelle = libelle,
                                 .role = moteur::RoleSemantique::caseACocher,
                                 .coche = coche,
                                 .surAppui = basculer},
        moteur::tape(zone, basculer));
}

PtrElement Carte::construire(moteur::Contexte&) const {
    return boite(
        {.remplissage = moteur::Marges::toutes(16),
         .decoration = moteur::DecorationBoite{.couleur = couleur, .rayons = moteur::Rayons::tous(18)},
         .largeur = moteur::infini,
         .enfant = enfant});
}

PtrElement Logo::construire(moteur::Contexte&) const {
    return moteur::cree<moteur::BoiteTaillee>(
        52.0, 52.0,
        moteur::cree<moteur::Decoupe>(moteur::cree<moteur::Svg>(QByteArray(assets::icone), 52.0, 52.0),
                                      moteur::FormeDecoupe::arrondi, moteur::Rayons::tous(12)));
}

PtrElement BandeBx::construire(moteur::Contexte& ctx) const {
    // The device pixel ratio from the media data is passed to DecalageTexte, which places the
    // painted band.
    const double r = moteur::DonneesMedia::de(ctx).ratio;
    return moteur::cree<moteur::BoiteTaillee>(
        moteur::infini, hauteur,
        moteur::cree<DecalageTexte>(std::nullopt, std::nullopt, r,
                                    moteur::cree<moteur::Dessin>(std::make_shared<kit::PeintreBande>())));
}

namespace kit {

// The tick is a polyline through three points given as fractions of the size; on a 13 × 13 box it
// starts at about (2.9, 6.8).
void PeintreCoche::peindre(moteur::ContextePeinture& ctx, moteur::Taille t) const {
    QPainter& p = ctx.peintre();
    QPainterPath trait;
    trait.moveTo(0.22 * t.largeur, 0.52 * t.hauteur);
    trait.lineTo(0.42 * t.largeur, 0.72 * t.hauteur);
    trait.lineTo(0.78 * t.largeur, 0.30 * t.hauteur);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Couleurs::blanc, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trait);
    p.restore();
}

namespace {
// 1/√2, the component of a unit vector at 45°.
constexpr double racine2 = 0.70710678118654752;
struct Geometrie {
    QPointF d{racine2, racine2}; // (sin 135°, −cos 135°)
    double G = 0;
    QPointF P0;
};
Geometrie geometrie(moteur::Taille t) {
    Geometrie g;
    // G is the length of the box projected onto d, which works out to (w + h)/√2; for a 100 × 20
    // band, G ≈ 84.85.
    g.G = std::abs(t.largeur * std::sin(135 * M_PI / 180)) + std::abs(t.hauteur * std::cos(135 * M_PI / 180));
    // P0 is the start of the gradient line: the centre minus half of G along d.
    g.P0 = QPointF(t.largeur / 2, t.hauteur / 2) - g.d * (g.G / 2);
    return g;
}
} // namespace

bool PeintreBande::rouge(moteur::Taille t, moteur::Decalage p) {
    const Geometrie g = geometrie(t);
    // s is the signed distance of p along d from P0.
    const double s = (p.dx - g.P0.x()) * g.d.x() + (p.dy - g.P0.y()) * g.d.y();
    const double m = std::fmod(s, 28.0);
    // Red covers the second half of each 28-unit period. std::fmod keeps the sign of s, so
    // negative distances are tested against −14..0. Examples: s = 20 gives red, s = 5 gives
    // yellow, s = −3 gives red.
    return m >= 14 || (m < 0 && m >= -14);
}

void PeintreBande::peindre(moteur::ContextePeinture& ctx, moteur::Taille t) const {
    QPainter& p = ctx.peintre();
    const QRectF zone(0, 0, t.largeur, t.hauteur);
    p.save();
    p.setClipRect(zone, Qt::IntersectClip);
    p.fillRect(zone, Couleurs::jaune);
    const Geometrie g = geometrie(t);
    const QPointF n(-g.d.y(), g.d.x()); // across the gradient line
    // Each stripe reaches past the band's corners, then is cut to the band itself: the rasterizer
    // walks every scanline a polygon spans, clip or not, and an uncut diagonal stripe across a wide,
    // low band spans a thousand of them.
    const double l = std::hypot(t.largeur, t.hauteur) / 2 + 28;
    // The cutting frame is the band enlarged by 1 px on each side, so antialiased stripe edges
    // reach the border before the clip rectangle trims them.
    const QPolygonF cadre(zone.adjusted(-1, -1, 1, 1));
    QPainterPath bandes;
    // Each stripe covers [f, f + 14] along d, from f = 14, matching rouge; the loop goes past G so
    // that the last partial stripe is drawn.
    for (double f = 14; f < g.G + 28; f += 28) {
        const QPointF a = g.P0 + g.d * f, b = g.P0 + g.d * (f + 14);
        const QPolygonF q = QPolygonF{a - n * l, a + n * l, b + n * l, b - n * l}.intersected(cadre);
        // Stripes that miss the frame entirely are skipped rather than added as empty polygons.
        if (q.isEmpty()) continue;
        bandes.addPolygon(q);
        bandes.closeSubpath();
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(bandes, Couleurs::rouge);
    p.restore();
}

} // namespace kit
