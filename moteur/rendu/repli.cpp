/*
 * Places the children left to right in runs that wrap at the maximum width, then stacks the runs
 * top to bottom. `disposer` serves both the real layout and the dry size. In the dry case it only
 * asks children for dry sizes and writes no offsets. The intrinsic widths come from the children's
 * own. The intrinsic heights come from `hauteurPour`, which repeats the same greedy wrapping using
 * each child's intrinsic sizes.
 */
#include "moteur/rendu/repli.h"

#include "moteur/rendu/peinture_selon_taille.h"

#include <cmath>

namespace moteur {

// Both fields are assigned before the test, so `||` short-circuiting can't skip the second update;
// a change to either one marks the layout once.
void RenduRepli::definirEspacements(double a, double b) {
    const bool x = changer(m_espacement, a);
    if (changer(m_espacementRuns, b) || x) marquerMiseEnPage();
}

Taille RenduRepli::disposer(const Contraintes& c, bool sec) {
    const double W = c.maxLargeur;
    // Each child may take any width up to W and any height; `parentUtiliseTaille` is true because
    // the offsets and runs depend on the sizes.
    const Contraintes k{0, W, 0, infini};
    struct Run {
        size_t debut, fin;
        double largeur, hauteur;
    };
    std::vector<Taille> tailles(m_enfants.size());
    std::vector<Run> runs;
    for (size_t i = 0; i < m_enfants.size(); ++i) {
        RenduBoite& e = *m_enfants[i];
        if (sec) {
            tailles[i] = e.tailleSeche(k);
        } else {
            e.mettreEnPage(k, true);
            tailles[i] = e.taille();
        }
        const Taille t = tailles[i];
        // A child joins the current run when it still fits: with W=100 and spacing 10, a run of 60
        // takes a child of 30 (60+10+30=100) but not one of 31. The first child of a run is always
        // accepted, even when wider than W.
        if (!runs.empty() && runs.back().largeur + m_espacement + t.largeur <= W + 1e-6) {
            Run& r = runs.back();
            r.fin = i + 1;
            r.largeur += m_espacement + t.largeur;
            r.hauteur = std::max(r.hauteur, t.hauteur);
        } else {
            runs.push_back({i, i + 1, t.largeur, t.hauteur});
        }
    }
    double largeur = 0, y = 0;
    for (const Run& r : runs)
        largeur = std::max(largeur, r.largeur);
    const double L = std::isfinite(W) ? c.contraindreLargeur(largeur) : c.contraindreLargeur(largeur);
    for (const Run& r : runs) {
        const size_t n = r.fin - r.debut;
        // Free space in the run: with L=100, a run of 70 and 3 children under `espaceEntre`, each
        // gap grows by 30/2=15.
        const double libre = std::max(0.0, L - r.largeur);
        double x = 0, entre = 0;
        if (m_alignement == AlignementRepli::fin)
            x = libre;
        else if (m_alignement == AlignementRepli::centre)
            x = libre / 2;
        else if (m_alignement == AlignementRepli::espaceEntre && n > 1)
            entre = libre / double(n - 1);
        for (size_t i = r.debut; i < r.fin; ++i) {
            // A dry pass leaves the children's offsets alone. Inside its run a child sits at (run
            // height − its height)·m_vertical: a run of 40, a child of 20 and 0.5 give +10.
            if (!sec)
                m_enfants[i]->donneesParent().decalage = {x,
                                                          y + (r.hauteur - tailles[i].hauteur) * m_vertical};
            x += tailles[i].largeur + m_espacement + entre;
        }
        y += r.hauteur + m_espacementRuns;
    }
    // Removes the spacing added after the last run; with no children the height stays 0.
    if (!runs.empty()) y -= m_espacementRuns;
    return c.contraindre({L, y});
}

void RenduRepli::executerMiseEnPage() {
    definirTaille(disposer(contraintes(), false));
}
Taille RenduRepli::calculerTailleSeche(const Contraintes& c) {
    return disposer(c, true);
}

// The height argument is ignored: the widest child's minimum, each measured at unbounded height.
double RenduRepli::calculerLargeurMin(double) {
    double r = 0;
    for (RenduBoite* e : m_enfants)
        r = std::max(r, e->largeurMinIntrinseque(infini));
    return r;
}

// All the children on a single run, with the spacing between them.
double RenduRepli::calculerLargeurMax(double) {
    double r = 0;
    for (RenduBoite* e : m_enfants)
        r += e->largeurMaxIntrinseque(infini);
    if (m_enfants.size() > 1) r += m_espacement * double(m_enfants.size() - 1);
    return r;
}

// Each child takes its max intrinsic width capped at W and its min intrinsic height at that width,
// packed as in `disposer`; this returns 0 with no children.
double RenduRepli::hauteurPour(double W) {
    double y = 0, x = 0, h = 0;
    bool premier = true;
    for (RenduBoite* e : m_enfants) {
        const double l = std::min(e->largeurMaxIntrinseque(infini), W);
        const double eh = e->hauteurMinIntrinseque(l);
        if (!premier && x + m_espacement + l <= W + 1e-6) {
            x += m_espacement + l;
            h = std::max(h, eh);
        } else {
            if (!premier) y += h + m_espacementRuns;
            x = l;
            h = eh;
        }
        premier = false;
    }
    return premier ? 0 : y + h;
}

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool repliSelonTaille = declarerPeintSelonTaille(typeid(RenduRepli), true);
} // namespace

} // namespace moteur
