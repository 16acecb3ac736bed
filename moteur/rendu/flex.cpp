/*
 * Lays out a row or a column. calculer sizes the children in two passes: first the children
 * without flex, under an unbounded main axis, then the flexible ones, each given a share of what
 * is left in proportion to its flex. The same pass serves a dry size (sec, where children are only
 * measured) and a real layout. executerMiseEnPage runs it, then places each child with the
 * main-axis and cross-axis alignment. intrinseque answers the intrinsic widths and heights apart
 * from this pass. The type is declared as painting by its size alone and as a passage for the
 * search for opaque covers below it.
 */
#include "moteur/rendu/flex.h"

#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"

#include <cmath>

namespace moteur {

// Sizes and baselines are indexed like m_enfants; plusGrandeBase is the largest distance from the
// top to a child's baseline.
struct RenduFlex::Resultat {
    Taille taille;
    std::vector<Taille> tailles;
    std::vector<double> bases; // baseline of each child (baseline alignment only)
    double plusGrandeBase = 0;
};

namespace {
// These helpers map main and cross to width and height: a horizontal main axis is the width.
double principal(Axe a, Taille t) {
    return a == Axe::horizontal ? t.largeur : t.hauteur;
}
double transversal(Axe a, Taille t) {
    return a == Axe::horizontal ? t.hauteur : t.largeur;
}
Taille taillePour(Axe a, double p, double t) {
    return a == Axe::horizontal ? Taille{p, t} : Taille{t, p};
}
Contraintes contraintesPour(Axe a, double minP, double maxP, double minT, double maxT) {
    return a == Axe::horizontal ? Contraintes{minP, maxP, minT, maxT} : Contraintes{minT, maxT, minP, maxP};
}
} // namespace

RenduFlex::Resultat RenduFlex::calculer(const Contraintes& c, bool sec) {
    Resultat res;
    const size_t n = m_enfants.size();
    res.tailles.resize(n);
    res.bases.assign(n, 0);
    const double maxP = m_axe == Axe::horizontal ? c.maxLargeur : c.maxHauteur;
    const double maxT = m_axe == Axe::horizontal ? c.maxHauteur : c.maxLargeur;
    // With an unbounded main extent, flex is ignored and every child is measured as a fixed one.
    const bool borne = std::isfinite(maxP);
    const bool etirer = m_transversal == AlignementTransversal::etirer;
    // Stretching under a finite cross maximum sets the cross minimum to that maximum, so each
    // child fills the cross extent; otherwise the cross minimum is 0.
    const double minT = etirer && std::isfinite(maxT) ? maxT : 0;
    // A dry pass only asks for tailleSeche; a real pass lays the child out and reads its size.
    auto disposer = [&](size_t i, const Contraintes& k) {
        RenduBoite& e = *m_enfants[i];
        if (sec) return e.tailleSeche(k);
        e.mettreEnPage(k, true);
        return e.taille();
    };
    int flexTotal = 0;
    double alloue = 0, trans = 0;
    for (size_t i = 0; i < n; ++i) {
        const int f = borne ? m_enfants[i]->donneesParent().flex : 0;
        if (f > 0) {
            flexTotal += f;
            continue;
        }
        res.tailles[i] = disposer(i, contraintesPour(m_axe, 0, infini, minT, maxT));
        alloue += principal(m_axe, res.tailles[i]);
        trans = std::max(trans, transversal(m_axe, res.tailles[i]));
    }
    // Spacing lies only between children: 3 children with spacing 8 add 16.
    const double espaces = n > 1 ? m_espacement * double(n - 1) : 0;
    alloue += espaces;
    if (flexTotal > 0) {
        // The free space is shared per flex unit and is never negative: with maxP 300, fixed
        // children 100 and spacing 20, 180 is left; flexes 1 and 2 get 60 and 120.
        const double libre = std::max(0.0, maxP - alloue);
        const double parFlex = libre / flexTotal;
        for (size_t i = 0; i < n; ++i) {
            const DonneesParent& dp = m_enfants[i]->donneesParent();
            if (dp.flex <= 0) continue;
            const double part = parFlex * dp.flex;
            // flexSerre makes the share both minimum and maximum; otherwise the child may end up
            // smaller than its share.
            res.tailles[i] = disposer(i, contraintesPour(m_axe, dp.flexSerre ? part : 0, part, minT, maxT));
            alloue += principal(m_axe, res.tailles[i]);
            trans = std::max(trans, transversal(m_axe, res.tailles[i]));
        }
    }
    // Baseline alignment only applies to a row; a child without a baseline is aligned by its
    // bottom edge.
    if (m_transversal == AlignementTransversal::ligneDeBase && m_axe == Axe::horizontal) {
        double dessus = 0, dessous = 0;
        for (size_t i = 0; i < n; ++i) {
            const Taille t = res.tailles[i];
            std::optional<double> b;
            if (sec)
                b = m_enfants[i]->ligneDeBaseSeche(contraintesPour(m_axe, 0, infini, minT, maxT));
            else
                b = m_enfants[i]->ligneDeBase();
            res.bases[i] = b.value_or(t.hauteur);
            dessus = std::max(dessus, res.bases[i]);
            dessous = std::max(dessous, t.hauteur - res.bases[i]);
        }
        res.plusGrandeBase = dessus;
        // The cross extent must hold the most above and the most below the shared baseline:
        // heights 20 and 30 with baselines 15 and 10 give 15 + max(5, 20) = 35.
        trans = std::max(trans, dessus + dessous);
    }
    // With TailleAxePrincipal::max and a bounded main extent, the box fills that extent; otherwise
    // it takes the children's total. Either way the size is clamped to the constraints.
    const double ideal = m_tailleAxe == TailleAxePrincipal::max && borne ? maxP : alloue;
    res.taille = c.contraindre(taillePour(m_axe, ideal, trans));
    return res;
}

void RenduFlex::executerMiseEnPage() {
    const Resultat res = calculer(contraintes(), false);
    definirTaille(res.taille);
    const size_t n = m_enfants.size();
    double occupe = 0;
    for (const Taille& t : res.tailles)
        occupe += principal(m_axe, t);
    const double espaces = n > 1 ? m_espacement * double(n - 1) : 0;
    // The leftover is measured against the final size and held at 0 when the children overflow, so
    // no alignment moves children backward.
    const double reste = std::max(0.0, principal(m_axe, taille()) - occupe - espaces);
    double debut = 0, entre = 0;
    switch (m_principal) {
    case AlignementPrincipal::debut:
        break;
    case AlignementPrincipal::fin:
        debut = reste;
        break;
    case AlignementPrincipal::centre:
        debut = reste / 2;
        break;
    case AlignementPrincipal::espaceEntre:
        // With 90 left over and 3 children: espaceEntre puts 45 between children, espaceAutour
        // puts 30 between and 15 before, espaceUniforme puts 22.5 both before and between.
        entre = n > 1 ? reste / double(n - 1) : 0;
        break;
    case AlignementPrincipal::espaceAutour:
        entre = n > 0 ? reste / double(n) : 0;
        debut = entre / 2;
        break;
    case AlignementPrincipal::espaceUniforme:
        entre = reste / double(n + 1);
        debut = entre;
        break;
    }
    const double transTotal = transversal(m_axe, taille());
    double p = debut;
    for (size_t i = 0; i < n; ++i) {
        const Taille t = res.tailles[i];
        double q = 0;
        switch (m_transversal) {
        case AlignementTransversal::debut:
        // A stretched child already has the full cross extent, so it sits at the start.
        case AlignementTransversal::etirer:
            break;
        case AlignementTransversal::fin:
            q = transTotal - transversal(m_axe, t);
            break;
        case AlignementTransversal::centre:
            q = (transTotal - transversal(m_axe, t)) / 2;
            break;
        case AlignementTransversal::ligneDeBase:
            // Each child is moved down so that its baseline falls at the largest baseline; in a
            // column the child stays at 0.
            q = m_axe == Axe::horizontal ? res.plusGrandeBase - res.bases[i] : 0;
            break;
        }
        m_enfants[i]->donneesParent().decalage = m_axe == Axe::horizontal ? Decalage{p, q} : Decalage{q, p};
        // The next child starts past this one, the spacing and the extra gap the alignment chose.
        p += principal(m_axe, t) + m_espacement + entre;
    }
}

Taille RenduFlex::calculerTailleSeche(const Contraintes& c) {
    return calculer(c, true).taille;
}

std::optional<double> RenduFlex::calculerLigneDeBase() {
    // A row answers the highest baseline among its children; a column answers the first child's
    // baseline.
    return m_axe == Axe::horizontal ? plusHauteLigneDeBase() : premiereLigneDeBase();
}

// Main axis: the sum of the fixed children plus the flexible ones at the largest size per flex
// unit. Cross axis: the tallest child once each is given its main-axis share.
double RenduFlex::intrinseque(bool surPrincipal, double etendue, bool maximum) {
    auto mesure = [&](RenduBoite& e, bool p, double x) {
        // p selects the main axis; the measure is a width when that axis and the row direction
        // agree, a height otherwise.
        const bool largeur = (m_axe == Axe::horizontal) == p;
        if (largeur) return maximum ? e.largeurMaxIntrinseque(x) : e.largeurMinIntrinseque(x);
        return maximum ? e.hauteurMaxIntrinseque(x) : e.hauteurMinIntrinseque(x);
    };
    const size_t n = m_enfants.size();
    const double espaces = n > 1 ? m_espacement * double(n - 1) : 0;
    if (surPrincipal) {
        double fixe = 0, parFlex = 0;
        int flexTotal = 0;
        for (RenduBoite* e : m_enfants) {
            const int f = e->donneesParent().flex;
            const double v = mesure(*e, true, etendue);
            if (f > 0) {
                flexTotal += f;
                // Each flexible child needs its measure over its flex per unit; the largest need
                // sets the unit. Fixed 50, flex 1 needing 40 and flex 2 needing 60 give 50 + 40 ×
                // 3 = 130, plus spacing.
                parFlex = std::max(parFlex, v / f);
            } else {
                fixe += v;
            }
        }
        return fixe + parFlex * flexTotal + espaces;
    }
    int flexTotal = 0;
    double fixe = 0, plus = 0;
    for (RenduBoite* e : m_enfants) {
        const int f = e->donneesParent().flex;
        if (f > 0) {
            flexTotal += f;
            continue;
        }
        // A fixed child is measured along the main axis with no limit, then across at that main
        // size.
        const double p = mesure(*e, true, infini);
        fixe += p;
        plus = std::max(plus, mesure(*e, false, p));
    }
    // A flexible child is measured across at its share of the given extent left after the fixed
    // children; with an unbounded extent or no flex the share is infinite.
    const double parFlex = std::isfinite(etendue) && flexTotal > 0
                               ? std::max(0.0, etendue - fixe - espaces) / flexTotal
                               : infini;
    for (RenduBoite* e : m_enfants) {
        const int f = e->donneesParent().flex;
        if (f > 0) plus = std::max(plus, mesure(*e, false, parFlex * f));
    }
    return plus;
}

double RenduFlex::calculerLargeurMin(double h) {
    return intrinseque(m_axe == Axe::horizontal, h, false);
}
double RenduFlex::calculerLargeurMax(double h) {
    return intrinseque(m_axe == Axe::horizontal, h, true);
}
double RenduFlex::calculerHauteurMin(double l) {
    return intrinseque(m_axe == Axe::vertical, l, false);
}
double RenduFlex::calculerHauteurMax(double l) {
    return intrinseque(m_axe == Axe::vertical, l, true);
}

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool flexSelonTaille = declarerPeintSelonTaille(typeid(RenduFlex), true);
// Children are painted at their offsets with no clipping, so covers below them are looked for
// through it.
[[maybe_unused]] const bool flexPassage = declarerPassage(typeid(RenduFlex)); // children where they lie, unclipped
} // namespace

} // namespace moteur
