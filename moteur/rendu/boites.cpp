/*
 * Implements the one-child render boxes. Each one lays out its child under derived constraints,
 * sets its own size and stores the child's offset. Each also answers dry-size, intrinsic-size and
 * baseline queries without laying anything out, so its result must agree with real layout. The
 * painting boxes wrap the base child painting with a decoration, an opacity layer, a clip or a
 * transform, and adjust hit testing to match. Setters go through `changer` and mark layout or
 * paint dirty only when a value really changes. At load time, static flags register which box
 * types paint by their size alone or pass their child through.
 */
#include "moteur/rendu/boites.h"

#include "moteur/base/accrochage.h"
#include "moteur/rendu/cache_decorations.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"
#include "moteur/rendu/remplissage.h"
#include "moteur/rendu/resultat_impact.h"

#include <QPainterPath>
#include <cmath>

namespace moteur {

// ---- Padding

void RenduRembourrage::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    // Without a child the box is just its margins, clamped to the constraints.
    if (!m_enfant) {
        definirTaille(c.contraindre({m_marges.horizontal(), m_marges.vertical()}));
        return;
    }
    // The child gets the parent's constraints shrunk by the margins. With margins of 8 on every
    // side and a 100×20 child, the box is 116×36 before clamping.
    m_enfant->mettreEnPage(c.reduites(m_marges), true);
    // The child sits at the top-left inner corner, so right and bottom margins only add to the
    // size.
    m_enfant->donneesParent().decalage = m_marges.coinHautGauche();
    definirTaille(c.contraindre({m_enfant->taille().largeur + m_marges.horizontal(),
                                 m_enfant->taille().hauteur + m_marges.vertical()}));
}

Taille RenduRembourrage::calculerTailleSeche(const Contraintes& c) {
    if (!m_enfant) return c.contraindre({m_marges.horizontal(), m_marges.vertical()});
    const Taille t = m_enfant->tailleSeche(c.reduites(m_marges));
    return c.contraindre({t.largeur + m_marges.horizontal(), t.hauteur + m_marges.vertical()});
}

namespace {
// An infinite extent stays infinite, and a finite one never goes below zero: 10 less margins of 16
// gives 0.
double moins(double v, double m) {
    return std::isfinite(v) ? std::max(0.0, v - m) : v;
}
} // namespace

double RenduRembourrage::calculerLargeurMin(double h) {
    return (m_enfant ? m_enfant->largeurMinIntrinseque(moins(h, m_marges.vertical())) : 0) +
           m_marges.horizontal();
}
double RenduRembourrage::calculerLargeurMax(double h) {
    return (m_enfant ? m_enfant->largeurMaxIntrinseque(moins(h, m_marges.vertical())) : 0) +
           m_marges.horizontal();
}
double RenduRembourrage::calculerHauteurMin(double l) {
    return (m_enfant ? m_enfant->hauteurMinIntrinseque(moins(l, m_marges.horizontal())) : 0) +
           m_marges.vertical();
}
double RenduRembourrage::calculerHauteurMax(double l) {
    return (m_enfant ? m_enfant->hauteurMaxIntrinseque(moins(l, m_marges.horizontal())) : 0) +
           m_marges.vertical();
}
std::optional<double> RenduRembourrage::calculerLigneDeBaseSeche(const Contraintes& c) {
    if (!m_enfant) return std::nullopt;
    auto b = m_enfant->ligneDeBaseSeche(c.reduites(m_marges));
    // The baseline is measured from the box's top, so it moves down by the top margin.
    return b ? std::optional(*b + m_marges.haut) : std::nullopt;
}

// ---- Alignment

void RenduAlignement::definirFacteurs(std::optional<double> largeur, std::optional<double> hauteur) {
    // The width change is computed first so that both fields are always assigned, even when the
    // width alone changed.
    const bool a = changer(m_facteurLargeur, largeur);
    if (changer(m_facteurHauteur, hauteur) || a) marquerMiseEnPage();
}

// Per axis, the box takes the child's size times its factor when a factor is set or the axis is
// unbounded; otherwise it asks for infinity, which clamping turns into the maximum. With a bounded
// width of 300 and no factor, the width is 300; with factor 2 and a 50-wide child, it is 100,
// clamped. Without a child the size is zero, clamped up to the minimum.
Taille RenduAlignement::tailleAvec(const Contraintes& c, std::optional<Taille> enfant) const {
    const bool ajusteL = m_facteurLargeur || !c.largeurBornee();
    const bool ajusteH = m_facteurHauteur || !c.hauteurBornee();
    const Taille e = enfant.value_or(Taille{});
    return c.contraindre({ajusteL ? e.largeur * m_facteurLargeur.value_or(1) : infini,
                          ajusteH ? e.hauteur * m_facteurHauteur.value_or(1) : infini});
}

void RenduAlignement::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    if (!m_enfant) {
        definirTaille(tailleAvec(c, std::nullopt));
        return;
    }
    // The child is laid out under the loosened constraints, so it may be smaller than the box that
    // aligns it.
    m_enfant->mettreEnPage(c.lachees(), true);
    definirTaille(tailleAvec(c, m_enfant->taille()));
    // The offset can only be computed once the box's own size is known.
    m_enfant->donneesParent().decalage = m_alignement.placer(taille(), m_enfant->taille());
}

Taille RenduAlignement::calculerTailleSeche(const Contraintes& c) {
    if (!m_enfant) return tailleAvec(c, std::nullopt);
    return tailleAvec(c, m_enfant->tailleSeche(c.lachees()));
}

std::optional<double> RenduAlignement::calculerLigneDeBaseSeche(const Contraintes& c) {
    if (!m_enfant) return std::nullopt;
    auto b = m_enfant->ligneDeBaseSeche(c.lachees());
    if (!b) return std::nullopt;
    const Taille e = m_enfant->tailleSeche(c.lachees());
    // The child's dry baseline, shifted by the vertical offset the alignment would give in the dry
    // size.
    return *b + m_alignement.placer(tailleAvec(c, e), e).dy;
}

// Intrinsic sizes scale the child's by the factor, or by 1 without one, even though layout without
// a factor fills all the room given.
double RenduAlignement::calculerLargeurMin(double h) {
    return m_enfant ? m_enfant->largeurMinIntrinseque(h) * m_facteurLargeur.value_or(1) : 0;
}
double RenduAlignement::calculerLargeurMax(double h) {
    return m_enfant ? m_enfant->largeurMaxIntrinseque(h) * m_facteurLargeur.value_or(1) : 0;
}
double RenduAlignement::calculerHauteurMin(double l) {
    return m_enfant ? m_enfant->hauteurMinIntrinseque(l) * m_facteurHauteur.value_or(1) : 0;
}
double RenduAlignement::calculerHauteurMax(double l) {
    return m_enfant ? m_enfant->hauteurMaxIntrinseque(l) * m_facteurHauteur.value_or(1) : 0;
}

// ---- Added constraints

void RenduBoiteContrainte::executerMiseEnPage() {
    // Every query merges the added constraints with the incoming ones the same way, so layout, dry
    // size and baseline agree.
    const Contraintes c = m_supplementaires.imposer(contraintes());
    if (!m_enfant) {
        definirTaille(c.contraindre({}));
        return;
    }
    m_enfant->mettreEnPage(c, true);
    // The box is exactly its child's size, so the child sits at the origin.
    m_enfant->donneesParent().decalage = {};
    definirTaille(m_enfant->taille());
}

Taille RenduBoiteContrainte::calculerTailleSeche(const Contraintes& c) {
    const Contraintes s = m_supplementaires.imposer(c);
    return m_enfant ? m_enfant->tailleSeche(s) : s.contraindre({});
}

std::optional<double> RenduBoiteContrainte::calculerLigneDeBaseSeche(const Contraintes& c) {
    return m_enfant ? m_enfant->ligneDeBaseSeche(m_supplementaires.imposer(c)) : std::nullopt;
}

double RenduBoiteContrainte::calculerLargeurMin(double h) {
    const Contraintes& s = m_supplementaires;
    // A bounded, tight width fixes the answer without asking the child.
    if (s.largeurBornee() && s.serreeEnLargeur()) return s.minLargeur;
    // Otherwise the child's intrinsic width is clamped to the added range; without a child, 0
    // clamped.
    return s.contraindreLargeur(m_enfant ? m_enfant->largeurMinIntrinseque(h) : 0);
}
double RenduBoiteContrainte::calculerLargeurMax(double h) {
    const Contraintes& s = m_supplementaires;
    if (s.largeurBornee() && s.serreeEnLargeur()) return s.minLargeur;
    return s.contraindreLargeur(m_enfant ? m_enfant->largeurMaxIntrinseque(h) : 0);
}
double RenduBoiteContrainte::calculerHauteurMin(double l) {
    const Contraintes& s = m_supplementaires;
    if (s.hauteurBornee() && s.serreeEnHauteur()) return s.minHauteur;
    return s.contraindreHauteur(m_enfant ? m_enfant->hauteurMinIntrinseque(l) : 0);
}
double RenduBoiteContrainte::calculerHauteurMax(double l) {
    const Contraintes& s = m_supplementaires;
    if (s.hauteurBornee() && s.serreeEnHauteur()) return s.minHauteur;
    return s.contraindreHauteur(m_enfant ? m_enfant->hauteurMaxIntrinseque(l) : 0);
}

// ---- Limited box

void RenduBoiteLimitee::definirLimites(double l, double h) {
    const bool a = changer(m_maxL, l);
    if (changer(m_maxH, h) || a) marquerMiseEnPage();
}

Contraintes RenduBoiteLimitee::limiter(const Contraintes& c) const {
    // Only an unbounded maximum is replaced, by the limit clamped to the incoming width range;
    // bounded dimensions pass through unchanged.
    return {c.minLargeur, c.largeurBornee() ? c.maxLargeur : c.contraindreLargeur(m_maxL), c.minHauteur,
            c.hauteurBornee() ? c.maxHauteur : c.contraindreHauteur(m_maxH)};
}

void RenduBoiteLimitee::executerMiseEnPage() {
    const Contraintes c = limiter(contraintes());
    if (!m_enfant) {
        definirTaille(c.contraindre({}));
        return;
    }
    m_enfant->mettreEnPage(c, true);
    // The box's size clamps the child's to the parent's constraints, not to the limited ones.
    definirTaille(contraintes().contraindre(m_enfant->taille()));
}

Taille RenduBoiteLimitee::calculerTailleSeche(const Contraintes& c) {
    const Contraintes l = limiter(c);
    return c.contraindre(m_enfant ? m_enfant->tailleSeche(l) : l.contraindre({}));
}

// ---- Intrinsic height

Contraintes RenduHauteurIntrinseque::resserrer(const Contraintes& c) {
    // Nothing to adjust without a child, or when the height is already fixed.
    if (!m_enfant || c.serreeEnHauteur()) return c;
    // The child's maximum intrinsic height is asked at the largest width the constraints allow.
    const double h = m_enfant->hauteurMaxIntrinseque(c.maxLargeur);
    // Only the height is tightened; the null pointer leaves the width constraints as they are.
    return c.resserrer(nullptr, &h);
}

void RenduHauteurIntrinseque::executerMiseEnPage() {
    if (!m_enfant) {
        definirTaille(contraintes().plusPetite());
        return;
    }
    m_enfant->mettreEnPage(resserrer(contraintes()), true);
    definirTaille(m_enfant->taille());
}

Taille RenduHauteurIntrinseque::calculerTailleSeche(const Contraintes& c) {
    return m_enfant ? m_enfant->tailleSeche(resserrer(c)) : c.plusPetite();
}

// ---- Decoration

void RenduDecore::peindreDecoration(ContextePeinture& ctx, Decalage d) {
    // The whole decoration is drawn in the box's rectangle snapped to device pixels.
    const Rect r = ctx.accrocher(Rect::de(d, taille()));
    const DecorationBoite& deco = m_decoration;
    // A plain coloured rectangle is a rectangle fill.
    if (deco.forme == Forme::rectangle && deco.rayons.nuls() && !deco.bordure && deco.ombres.empty()) {
        // No colour, or a transparent one, paints nothing at all.
        if (!deco.couleur || deco.couleur->transparente()) return;
        QPainter& p = ctx.peintre();
        // Under its child, an opaque fill on whole pixels leaves out what the boxes inside paint
        // opaque over it.
        if (m_position == PositionDecoration::arriere)
            if (const QRect plein = cacheDecorations::couverture(p, deco, r); !plein.isEmpty())
                if (cacheDecorations::peindre(p, deco, r, couverturesDessous(*this, p, d, plein))) return;
        remplirRectangle(p, r.qt(), deco.couleur->qt());
        return;
    }
    // Only a border needs a copy, with each side's width rounded to whole device pixels; otherwise
    // the stored decoration is painted as is.
    DecorationBoite entiere;
    const DecorationBoite* a = &deco;
    if (deco.bordure) {
        entiere = deco;
        for (CoteBordure* c : {&entiere.bordure->gauche, &entiere.bordure->haut, &entiere.bordure->droite,
                               &entiere.bordure->bas})
            c->largeur = ctx.epaisseurEntiere(c->largeur);
        a = &entiere;
    }
    // The decoration cache is tried first; painting directly is the fallback when the cache does
    // not handle it.
    if (!cacheDecorations::peindre(ctx.peintre(), *a, r)) a->peindre(ctx.peintre(), r);
}

void RenduDecore::peindreContenu(ContextePeinture& ctx, Decalage d) {
    // Behind is painted before the child and in front after it, so the child covers or is covered
    // by the decoration.
    if (m_position == PositionDecoration::arriere) peindreDecoration(ctx, d);
    RenduBoiteEnfant::peindreContenu(ctx, d);
    if (m_position == PositionDecoration::avant) peindreDecoration(ctx, d);
}

bool RenduDecore::testerSoi(Decalage p) {
    // Hit testing uses the box's local rectangle at the origin; the decoration decides whether a
    // point on its shape counts.
    return m_decoration.contient(Rect::de({}, taille()), p);
}

// ---- Opacity

void RenduOpacite::definirOpacite(double o) {
    // NaN counts as 0, and the clamped opacity is scaled to 0–255 and rounded: 0.5 gives 127.5,
    // rounded to 128.
    const int a = int(std::lround(std::clamp(std::isnan(o) ? 0.0 : o, 0.0, 1.0) * 255));
    if (changer(m_alpha, a)) marquerPeinture();
}

void RenduOpacite::peindreContenu(ContextePeinture& ctx, Decalage d) {
    // At alpha 0, or without a child, nothing is painted and any layer is released.
    if (!m_enfant || m_alpha == 0) {
        m_calque = QImage();
        return;
    }
    if (m_alpha == 255) {
        m_calque = QImage();
        RenduBoiteEnfant::peindreContenu(ctx, d);
        return;
    }
    // In between, the child is painted through an offscreen layer held in m_calque and blended at
    // alpha over the box and its painted bounds.
    ctx.avecOpacite(m_alpha, Rect::de(d, taille()).qt(), bornesPeintes(), m_calque,
                    [&] { RenduBoiteEnfant::peindreContenu(ctx, d); });
    // If the context left the layer empty, a 1×1 image is stored so that aUnCalque still reports
    // that this paint went through a layer.
    if (m_calque.isNull()) m_calque = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
}

// ---- Clip

void RenduDecoupe::definirForme(FormeDecoupe f, Rayons r) {
    const bool a = changer(m_forme, f);
    if (changer(m_rayons, r) || a) marquerPeinture();
}

void RenduDecoupe::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!m_enfant) return;
    const Rect r = ctx.accrocher(Rect::de(d, taille()));
    auto enfant = [&] { RenduBoiteEnfant::peindreContenu(ctx, d); };
    // Only a rounded shape with non-zero radii needs the antialiased clip and its layer; zero
    // radii fall back to the rectangle clip.
    if (m_forme == FormeDecoupe::arrondi && !m_rayons.nuls()) {
        // Rounded corners are clipped with antialiased edges.
        ctx.avecDecoupeLisse(cheminArrondi(r, m_rayons), m_calque, enfant);
        return;
    }
    // The rectangle clip needs no layer, so any layer kept from an earlier rounded paint is
    // released.
    m_calque = QImage();
    QPainterPath chemin;
    chemin.addRect(r.qt());
    ctx.avecDecoupe(chemin, enfant);
}

bool RenduDecoupe::testerEnfants(ResultatImpact& r, Decalage p) {
    // Only the rounded shape rejects points here; for a rectangle, the children decide.
    if (m_forme == FormeDecoupe::arrondi && !cheminArrondi(Rect::de({}, taille()), m_rayons).contains(p.qt()))
        return false;
    return RenduBoiteEnfant::testerEnfants(r, p);
}

// ---- Transforms

void RenduTransformation::definirTransformation(const QTransform& t, Decalage origine) {
    const bool a = changer(m_t, t);
    if (changer(m_origine, origine) || a) marquerPeinture();
}

QTransform RenduTransformation::effective() const {
    // The transform is applied about the origin: first shift by minus the origin, then m_t, then
    // shift back. A rotation about (50, 50) keeps that point fixed.
    return QTransform::fromTranslate(-m_origine.dx, -m_origine.dy) * m_t *
           QTransform::fromTranslate(m_origine.dx, m_origine.dy);
}

void RenduTransformation::transformationEnfant(const RenduBoite& enfant, QTransform& t) const {
    // The child's offset is applied before the box's transform, the same order as in painting.
    t = QTransform::fromTranslate(enfant.decalage().dx, enfant.decalage().dy) * effective();
}

void RenduTransformation::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!m_enfant) return;
    // The painter gets the transform and the box's position; the child is then painted at its own
    // offset inside that space.
    ctx.avecTransformation(effective() * QTransform::fromTranslate(d.dx, d.dy),
                           [&] { ctx.peindreEnfant(*m_enfant, m_enfant->decalage()); });
}

bool RenduTransformation::testerImpact(ResultatImpact& r, Decalage p) {
    // The box records itself only when one of its children was hit.
    if (!testerEnfants(r, p)) return false;
    r.ajouter(this, p);
    return true;
}

bool RenduTranslationFractionnelle::testerImpact(ResultatImpact& r, Decalage p) {
    if (!testerEnfants(r, p)) return false;
    r.ajouter(this, p);
    return true;
}

void RenduTranslationFractionnelle::transformationEnfant(const RenduBoite& enfant, QTransform& t) const {
    // The shift is the fraction times the box's size: a fraction of −0.5 on a 200-wide box moves
    // the child by −100.
    t = QTransform::fromTranslate(enfant.decalage().dx + m_fraction.dx * taille().largeur,
                                  enfant.decalage().dy + m_fraction.dy * taille().hauteur);
}

void RenduTranslationFractionnelle::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (m_enfant)
        ctx.peindreEnfant(*m_enfant,
                          d + m_enfant->decalage() +
                              Decalage{m_fraction.dx * taille().largeur, m_fraction.dy * taille().hauteur});
}

// ---- Custom paint

void RenduPeinture::definirPeintre(std::shared_ptr<const Peintre> p) {
    // The same painter object changes nothing.
    if (p == m_peintre) return;
    // Installing or removing a painter always repaints; replacing one repaints only when the new
    // painter asks for it.
    const bool repeindre = !p || !m_peintre || p->doitRepeindre(*m_peintre);
    m_peintre = std::move(p);
    if (repeindre) marquerPeinture();
}

void RenduPeinture::executerMiseEnPage() {
    if (m_enfant) {
        RenduBoiteEnfant::executerMiseEnPage();
        return;
    }
    // Without a child the box takes its preferred size, clamped to the constraints.
    definirTaille(contraintes().contraindre(m_preferee));
}

Taille RenduPeinture::calculerTailleSeche(const Contraintes& c) {
    return m_enfant ? RenduBoiteEnfant::calculerTailleSeche(c) : c.contraindre(m_preferee);
}

void RenduPeinture::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (m_peintre) {
        QPainter& p = ctx.peintre();
        // The painter draws from the local origin; save and restore keep the translation from
        // leaking into the child's painting.
        p.save();
        p.translate(d.dx, d.dy);
        m_peintre->peindre(ctx, taille());
        p.restore();
    }
    RenduBoiteEnfant::peindreContenu(ctx, d);
}

bool RenduPeinture::testerSoi(Decalage p) {
    // Without a painter the box itself never counts as hit.
    return m_peintre && m_peintre->contient(taille(), p);
}

// ---- Root

void RenduVue::definirTailleVue(Taille t) {
    if (changer(m_tailleVue, t)) marquerMiseEnPage();
}

void RenduVue::premiereMiseEnPage() {
    // Tight constraints at the view's size make the root exactly that size.
    mettreEnPage(Contraintes::serrees(m_tailleVue));
}

void RenduVue::executerMiseEnPage() {
    // The root ignores incoming constraints and takes the view's size; the child is forced to the
    // same size at the origin.
    definirTaille(m_tailleVue);
    if (m_enfant) {
        m_enfant->mettreEnPage(Contraintes::serrees(m_tailleVue), true);
        m_enfant->donneesParent().decalage = {};
    }
}

namespace {
// Painting by its size alone; the boxes that only place their child paint nothing of their own
// (see peinture_selon_taille.h).
[[maybe_unused]] const bool rembourrageSelonTaille = declarerPeintSelonTaille(typeid(RenduRembourrage), true);
[[maybe_unused]] const bool alignementSelonTaille = declarerPeintSelonTaille(typeid(RenduAlignement), true);
[[maybe_unused]] const bool contrainteSelonTaille = declarerPeintSelonTaille(typeid(RenduBoiteContrainte), true);
[[maybe_unused]] const bool limiteeSelonTaille = declarerPeintSelonTaille(typeid(RenduBoiteLimitee), true);
// They paint their child where it lies, unclipped.
[[maybe_unused]] const bool rembourragePassage = declarerPassage(typeid(RenduRembourrage));
[[maybe_unused]] const bool alignementPassage = declarerPassage(typeid(RenduAlignement));
[[maybe_unused]] const bool contraintePassage = declarerPassage(typeid(RenduBoiteContrainte));
[[maybe_unused]] const bool limiteePassage = declarerPassage(typeid(RenduBoiteLimitee));
// The decoration, opacity and clip boxes are declared without the second argument and are not
// declared as passing their child through.
[[maybe_unused]] const bool decoreSelonTaille = declarerPeintSelonTaille(typeid(RenduDecore));
[[maybe_unused]] const bool opaciteSelonTaille = declarerPeintSelonTaille(typeid(RenduOpacite));
[[maybe_unused]] const bool decoupeSelonTaille = declarerPeintSelonTaille(typeid(RenduDecoupe));
[[maybe_unused]] const bool translationSelonTaille =
    declarerPeintSelonTaille(typeid(RenduTranslationFractionnelle), true);
} // namespace

} // namespace moteur
