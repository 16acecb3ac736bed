/*
 * Lays out and paints RenduDecalage, which moves one child onto the device pixel grid, and lets
 * DecalageTexte create it and pass it new settings. Layout finds the baseline shift, how many
 * lines the child spans when the line height is fractional, and a height of whole lines. Painting
 * snaps to the grid ratio and records the shift of each pass.
 */
#include "ui/decalage_texte.h"

#include "moteur/base/accrochage.h"
#include "moteur/rendu/contexte_peinture.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

using moteur::Contraintes;
using moteur::Decalage;
using moteur::Taille;

namespace kit {

double RenduDecalage::hauteurPour(double h) const {
    if (!fractionnaire()) return h;
    // With a line of 18.5, h 55 rounds to 3 lines and gives 55.5; a height under half a line
    // rounds to 0 lines and is kept as it is.
    const double n = std::round(h / *m_ligne);
    return n > 0 ? n * *m_ligne : h;
}

void RenduDecalage::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    if (!m_enfant) {
        m_decalage = 0;
        m_lignes = 1;
        definirTaille(c.plusPetite());
        return;
    }
    m_enfant->mettreEnPage(c, true);
    // The child sits at this box's origin, and any shift is applied only when painting.
    m_enfant->donneesParent().decalage = {};
    const std::optional<double> b = m_enfant->ligneDeBase();
    // The child's baseline is rounded first: base 14 and baseline 12.3 give a shift of 2. No base,
    // or a child with no baseline, gives 0.
    m_decalage = m_base && b ? *m_base - std::round(*b) : 0;
    const Taille t = m_enfant->taille();
    m_lignes = fractionnaire() ? int(std::clamp(std::round(t.hauteur / *m_ligne), 1.0, 1000.0)) : 1;
    definirTaille(c.contraindre({t.largeur, hauteurPour(t.hauteur)}));
}

Taille RenduDecalage::calculerTailleSeche(const Contraintes& c) {
    if (!m_enfant) return c.plusPetite();
    const Taille t = m_enfant->tailleSeche(c);
    return c.contraindre({t.largeur, hauteurPour(t.hauteur)});
}

double RenduDecalage::calculerHauteurMin(double l) {
    return m_enfant ? hauteurPour(m_enfant->hauteurMinIntrinseque(l)) : 0;
}

double RenduDecalage::calculerHauteurMax(double l) {
    return m_enfant ? hauteurPour(m_enfant->hauteurMaxIntrinseque(l)) : 0;
}

std::optional<double> RenduDecalage::calculerLigneDeBase() {
    if (!m_enfant) return std::nullopt;
    const std::optional<double> b = m_enfant->ligneDeBase();
    if (!b) return std::nullopt;
    return m_base ? *m_base : *b + m_decalage;
}

std::optional<double> RenduDecalage::calculerLigneDeBaseSeche(const Contraintes& c) {
    if (!m_enfant) return std::nullopt;
    const std::optional<double> b = m_enfant->ligneDeBaseSeche(c);
    if (!b) return std::nullopt;
    return m_base ? *m_base : *b;
}

void RenduDecalage::peindreContenu(moteur::ContextePeinture& ctx, Decalage p) {
    m_passes.clear();
    if (!m_enfant) return;
    const double r = m_grille;
    const Decalage o = origine(), q = reste();
    if (!parLigne()) {
        // With a base the horizontal position is left alone and only the vertical one is snapped.
        const double dx = m_base ? 0 : accrocherGrille(q.dx + o.dx, r) - o.dx;
        const double dy = m_decalage + accrocherGrille(q.dy + o.dy, r) - o.dy;
        m_passes.push_back(dy);
        ctx.peindreEnfant(*m_enfant, p + Decalage{dx, dy});
        return;
    }
    const double h = m_enfant->taille().hauteur;
    const int n = m_lignes;
    const double hl = h / n;
    for (int i = 0; i < n; ++i) {
        // The top of line i, one line height further down for each line, is turned into device
        // pixels; divided by the ratio it gives the snapped logical top.
        const double F = pixelsGrille(q.dy + o.dy + *m_ligne * i, r);
        const double s = m_decalage + F / r - (o.dy + i * hl);
        m_passes.push_back(s);
        QPainterPath bande;
        // Each band is the child's height divided by the line count, widened by 4 on each side so
        // that ink past the box edges is kept.
        bande.addRect(QRectF(p.dx - 4, p.dy + i * hl + s - m_decalage, taille().largeur + 8, hl));
        ctx.avecDecoupe(bande, [&] { ctx.peindreEnfant(*m_enfant, {p.dx, p.dy + s}); });
    }
}

} // namespace kit

std::unique_ptr<moteur::RenduBoite> DecalageTexte::creerRendu() const {
    return std::make_unique<kit::RenduDecalage>(base, ligne, grille);
}

void DecalageTexte::mettreAJourRendu(moteur::RenduBoite& r) const {
    // Relies on r being the RenduDecalage that creerRendu made.
    auto& d = static_cast<kit::RenduDecalage&>(r);
    d.definirBase(base);
    d.definirLigne(ligne);
    d.definirGrille(grille);
}
