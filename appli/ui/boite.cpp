/*
 * Builds a styled box from optional fields, wrapping the child from the inside out in alignment,
 * padding, a decoration, constraints and margin. The decoration's render object snaps each painted
 * edge through the nearest snapping root and draws the optional outline after the decoration and
 * before the children. It also reports the rectangle that its plain opaque colour covers.
 */
#include "ui/boite.h"

#include "moteur/base/accrochage.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/media.h"
#include "moteur/rendu/cache_decorations.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"

#include <QPainterPath>
#include <QPen>
#include <cmath>

using moteur::Decalage;
using moteur::DecorationBoite;
using moteur::Marges;
using moteur::PtrElement;
using moteur::Rect;

PtrElement espaceVertical(double hauteur) {
    return moteur::cree<moteur::BoiteTaillee>(std::nullopt, hauteur);
}

size_t std::hash<Contour>::operator()(const Contour& c) const noexcept {
    // Equal outlines hash alike, because the same three fields decide equality; each field is
    // folded in with a factor of 31.
    size_t h = std::hash<uint32_t>()(c.couleur.argb);
    h = h * 31 + std::hash<double>()(c.epaisseur);
    return h * 31 + std::hash<double>()(c.ecart);
}

namespace kit {

std::optional<DecorationBoite> _bordureEntiere(const std::optional<DecorationBoite>& d, double r) {
    if (!d || !d->bordure) return d;
    moteur::Bordure b = *d->bordure;
    bool change = false;
    for (moteur::CoteBordure* c : {&b.gauche, &b.haut, &b.droite, &b.bas}) {
        const double w = moteur::epaisseurEntiere(c->largeur, r);
        if (w != c->largeur) {
            c->largeur = w;
            change = true;
        }
    }
    // When nothing changed the same value is returned, so a copy is made only when some side
    // moved.
    if (!change) return d;
    DecorationBoite copie = *d;
    copie.bordure = b;
    return copie;
}

Rect RenduDecor::rectangleAccroche() const {
    const double r = m_grille;
    const Decalage o = origine(), q = reste();
    const double x0 = o.dx + q.dx, y0 = o.dy + q.dy;
    // Each edge snaps on its own, from the root's position plus the remainder. At r = 1 and a
    // width of 10, x0 = 0.4 gives edges 0 and 10, and x0 = 0.6 gives edges 1 and 11, so the width
    // is 10 both times.
    const double L = pixelsGrille(x0, r), T = pixelsGrille(y0, r);
    const double R = pixelsGrille(x0 + taille().largeur, r), B = pixelsGrille(y0 + taille().hauteur, r);
    return {L / r - o.dx, T / r - o.dy, R / r - L / r, B / r - T / r};
}

std::optional<RenduDecor::TraitContour> RenduDecor::traitContour() const {
    if (!m_contour) return std::nullopt;
    // The stroke is centred on its path, so moving it out by half its width keeps its inner side
    // at the gap: a gap of 2 and a width of 2 give g = 3, and the radius grows by 3.
    const double g = m_contour->ecart + m_contour->epaisseur / 2;
    const Rect r = rectangleAccroche();
    return TraitContour{{r.x - g, r.y - g, r.largeur + 2 * g, r.hauteur + 2 * g},
                        std::max(0.0, m_decoration.rayons.hautGauche) + g};
}

void RenduDecor::peindreContenu(moteur::ContextePeinture& ctx, Decalage d) {
    const Rect local = rectangleAccroche();
    const Rect rect{d.dx + local.x, d.dy + local.y, local.largeur, local.hauteur};
    QPainter& p = ctx.peintre();
    // A plain opaque fill leaves out what the boxes inside paint opaque over it (cards on a board).
    QRegion dessous;
    // Only boxes with square corners leave out the region that opaque children cover. When the
    // decoration cache declines to paint, the decoration paints itself directly.
    if (m_decoration.rayons.nuls())
        if (const QRect plein = moteur::cacheDecorations::couverture(p, m_decoration, rect); !plein.isEmpty())
            dessous = moteur::couverturesDessous(*this, p, d, plein);
    if (!moteur::cacheDecorations::peindre(p, m_decoration, rect, dessous)) m_decoration.peindre(p, rect);
    if (auto t = traitContour(); t && m_contour->epaisseur > 0 && !m_contour->couleur.transparente()) {
        const Rect c{d.dx + t->rect.x, d.dy + t->rect.y, t->rect.largeur, t->rect.hauteur};
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_contour->couleur.qt(), m_contour->epaisseur));
        p.setBrush(Qt::NoBrush);
        p.drawPath(moteur::cheminArrondi(c, moteur::Rayons::tous(t->rayon)));
        p.restore();
    }
    RenduBoiteEnfant::peindreContenu(ctx, d);
}

bool RenduDecor::testerSoi(Decalage p) {
    return m_decoration.contient(Rect::de({}, taille()), p);
}

Marges RenduDecor::debordPeinture() const {
    // Snapped edges may move one device pixel out; the outline lies outside the box.
    double e = 1 / std::max(m_grille, 0.1);
    if (m_contour) e += m_contour->ecart + m_contour->epaisseur + 1;
    const Marges d = m_decoration.debord();
    return d + Marges::toutes(e);
}

std::unique_ptr<moteur::RenduBoite> Decor::creerRendu() const {
    return std::make_unique<RenduDecor>(decoration, contour, grille);
}

void Decor::mettreAJourRendu(moteur::RenduBoite& r) const {
    // The render object is assumed to come from creerRendu; each setter repaints only on a real
    // change.
    auto& d = static_cast<RenduDecor&>(r);
    d.definirDecoration(decoration);
    d.definirContour(contour);
    d.definirGrille(grille);
}

namespace {
// Painting by its size alone (see peinture_selon_taille.h).
[[maybe_unused]] const bool decorSelonTaille = moteur::declarerPeintSelonTaille(typeid(RenduDecor));

// A plain opaque colour, painted first, covers its snapped rectangle (see couverture_opaque.h).
QRect couvertureDecor(const moteur::RenduBoite& r, const QPainter& p, Decalage d) {
    const auto& decor = static_cast<const RenduDecor&>(r);
    // It uses the same snapped rectangle as painting, so the reported cover matches the pixels
    // painted.
    const Rect local = decor.rectangleAccroche();
    return moteur::cacheDecorations::couverture(p, decor.decoration(),
                                                {d.dx + local.x, d.dy + local.y, local.largeur, local.hauteur});
}
[[maybe_unused]] const bool decorCouvrant = moteur::declarerCouvertureOpaque(typeid(RenduDecor), couvertureDecor);
} // namespace

} // namespace kit

PtrElement Boite::construire(moteur::Contexte& ctx) const {
    const double r = moteur::DonneesMedia::de(ctx).ratio;

    std::optional<moteur::Contraintes> c = contraintes;
    if (largeur || hauteur) {
        const double* l = largeur ? &*largeur : nullptr;
        const double* h = hauteur ? &*hauteur : nullptr;
        // A fixed width or height tightens the given constraints, or on its own makes tight ones.
        c = contraintes ? contraintes->resserrer(l, h) : moteur::Contraintes::serreesPour(l, h);
    }

    PtrElement contenu;
    if (!enfant && (!c || !c->serree())) {
        contenu = moteur::cree<moteur::Remplisseur>();
    } else {
        contenu = enfant;
        if (alignement) contenu = moteur::cree<moteur::Aligner>(*alignement, contenu);
    }

    // Borders are made whole first, so the padding below uses the widths actually painted: a
    // border of 1.5 at r = 1 becomes 1, and a padding of 8 becomes 9.
    std::optional<DecorationBoite> d = kit::_bordureEntiere(decoration, r);
    // A colour is used only without a decoration; an outline alone still needs an empty decoration
    // so that Decor exists to draw it.
    if (!d) {
        if (couleur)
            d = DecorationBoite{.couleur = *couleur};
        else if (contour)
            d = DecorationBoite{};
    }

    Marges rembourrage = remplissage.value_or(Marges{});
    if (d && d->bordure) rembourrage = d->bordure->largeurs() + rembourrage;
    // Padding is added when it is given, even as zero, or when the border adds width.
    if (remplissage || !rembourrage.nulles())
        contenu = moteur::cree<moteur::Rembourrage>(rembourrage, contenu);

    if (d) contenu = moteur::cree<kit::Decor>(*d, contour, r, contenu);
    if (c) contenu = moteur::cree<moteur::BoiteContrainte>(*c, contenu);
    if (marge) contenu = moteur::cree<moteur::Rembourrage>(*marge, contenu);
    return contenu;
}
