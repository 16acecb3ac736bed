/*
 * Lays out three kinds of rows for the staff screens. `RenduRepli` packs children greedily into
 * runs no wider than the offered width, then spreads each run's free space and aligns the children
 * vertically; its dry size and intrinsic heights reuse the same `disposer` pass. `RenduDeuxBouts`
 * splits one line between exactly two children, shrinking them with `_largeurs` and aligning their
 * baselines. `RangeeRepliee` and `DeuxBouts` create these render objects and push their fields
 * into them. `Grille` builds a column of `Flex` rows from plain elements.
 */
#include "ui/rangees.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/vide.h"
#include "moteur/rendu/peinture_selon_taille.h"

#include <algorithm>
#include <cmath>

using moteur::Contraintes;
using moteur::Decalage;
using moteur::Taille;

namespace kit {

double RenduRepli::disposer(const std::vector<Taille>& tailles, double W,
                            std::vector<Decalage>* places) const {
    if (tailles.empty()) return 0;
    // Runs: [debut, fin) of the children.
    std::vector<std::pair<size_t, size_t>> runs;
    double x = 0;
    for (size_t i = 0; i < tailles.size(); ++i) {
        const double w = tailles[i].largeur;
        // A child joins the current run when it fits with one gap before it, and the 1e-6 absorbs
        // float error at exactly W. The first child always opens a run, and so does a child wider
        // than W. Example: W=100, gap 10, widths 40, 40, 40: the second child brings x to 90, and
        // the third would reach 140, so it starts a second run.
        if (i > 0 && x + m_espace + w <= W + 1e-6) {
            x += m_espace + w;
            runs.back().second = i + 1;
        } else {
            runs.push_back({i, i + 1});
            x = w;
        }
    }
    if (places) places->assign(tailles.size(), {});
    double y = 0;
    for (auto [debut, fin] : runs) {
        double H = 0, S = 0;
        for (size_t i = debut; i < fin; ++i) {
            H = std::max(H, tailles[i].hauteur);
            S += tailles[i].largeur;
        }
        const size_t k = fin - debut;
        // F is the run's unused width, never negative, so a lone child wider than W gets no extra
        // offset. In the example, the first run has S=80 and k=2, so F=100-90=10.
        const double F = std::max(0.0, W - (S + m_espace * double(k - 1)));
        double cx = 0;
        for (size_t i = debut; i < fin; ++i) {
            // `tire` puts F before its child, so that child and the ones after it sit flush right.
            // `pousse` puts F after its child, which pushes only the following ones right.
            if (m_tire && size_t(*m_tire) == i) cx += F;
            // `m_vertical` places a shorter child within the run height H: 0 puts it at the top,
            // 0.5 centres it, 1 puts it at the bottom.
            if (places) (*places)[i] = {cx, y + (H - tailles[i].hauteur) * m_vertical};
            cx += tailles[i].largeur + m_espace;
            // With `entre`, F is split evenly among the k-1 gaps. In the example, the second child
            // moves from 50 to 60 and ends at W. A run of one child gets nothing.
            if (m_entre && k > 1) cx += F / double(k - 1);
            if (m_pousse && size_t(*m_pousse) == i) cx += F;
        }
        y += H + m_espace;
    }
    // Each run added a trailing gap, and the last one is taken back here.
    return y - m_espace;
}

void RenduRepli::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    const double W = c.maxLargeur;
    std::vector<Taille> tailles;
    for (moteur::RenduBoite* e : m_enfants) {
        // Children get a loose width up to W and unbounded height. The row itself takes W as its
        // width, whatever the runs use.
        e->mettreEnPage(Contraintes{0, W, 0, moteur::infini}, true);
        tailles.push_back(e->taille());
    }
    std::vector<Decalage> places;
    const double h = disposer(tailles, W, &places);
    for (size_t i = 0; i < m_enfants.size(); ++i)
        m_enfants[i]->donneesParent().decalage = places[i];
    definirTaille(c.contraindre({W, h}));
}

Taille RenduRepli::calculerTailleSeche(const Contraintes& c) {
    const double W = c.maxLargeur;
    std::vector<Taille> tailles;
    for (moteur::RenduBoite* e : m_enfants)
        tailles.push_back(e->tailleSeche(Contraintes{0, W, 0, moteur::infini}));
    return c.contraindre({W, disposer(tailles, W, nullptr)});
}

// This is the narrowest the row can be: each child alone on its run, so the widest minimum wins.
double RenduRepli::calculerLargeurMin(double h) {
    double m = 0;
    for (moteur::RenduBoite* e : m_enfants)
        m = std::max(m, e->largeurMinIntrinseque(moteur::infini));
    return m;
}

double RenduRepli::calculerLargeurMax(double h) {
    double s = 0;
    for (moteur::RenduBoite* e : m_enfants)
        s += e->largeurMaxIntrinseque(moteur::infini);
    if (m_enfants.size() >= 2) s += m_espace * double(m_enfants.size() - 1);
    return s;
}

// Gives the intrinsic height without laying anything out. Each child is taken at its natural width
// capped at W, with its minimum height at that width, then run through `disposer`.
double RenduRepli::hauteurPour(double W) {
    std::vector<Taille> tailles;
    for (moteur::RenduBoite* e : m_enfants) {
        const double w = std::min(e->largeurMaxIntrinseque(moteur::infini), W);
        tailles.push_back({w, e->hauteurMinIntrinseque(w)});
    }
    return disposer(tailles, W, nullptr);
}

namespace {
// Rounds up to the next 1/64 px. The 1e-6 keeps a value already on a step from climbing one step
// on float error: 10 stays 10, while 10.01 becomes 641/64.
double au64(double v) {
    return std::ceil(v * 64 - 1e-6) / 64;
}
} // namespace

std::pair<double, double> RenduDeuxBouts::_largeurs(double maxG, double minG, double maxD, double minD,
                                                    double W) {
    const double a = au64(maxG), b = au64(maxD);
    // Two empty texts take no width (and the shares below would divide by zero).
    if (a + b <= 0) return {0, 0};
    const double over = a + b + ecart - W;
    if (over <= 0) return {a, b};
    // Each minimum is capped at the natural width, so it never asks for more than the text would
    // take.
    const double ma = std::min(a, au64(minG)), mb = std::min(b, au64(minD));
    // When over budget, both texts give up shares of the excess in proportion to their widths.
    // Example: a=120, b=80, W=180, gap 8 give over=28, so fa=103.2 and fb=68.8, which make 180
    // with the gap.
    const double fa = a - over * a / (a + b), fb = b - over * b / (a + b);
    const double W2 = W - ecart;
    if (fa >= ma && fb >= mb) return {fa, fb};
    // Here only the right text fell under its minimum, so it gets that minimum and the left text
    // takes the rest. The last line is the mirror case, and it is also taken when both texts are
    // under their minimums.
    if (fa >= ma) return {std::max(ma, W2 - mb), mb};
    return {ma, std::max(mb, W2 - ma)};
}

std::pair<double, double> RenduDeuxBouts::_largeurs(RenduBoite& g, RenduBoite& d, double W) {
    return _largeurs(g.largeurMaxIntrinseque(moteur::infini), g.largeurMinIntrinseque(moteur::infini),
                     d.largeurMaxIntrinseque(moteur::infini), d.largeurMinIntrinseque(moteur::infini), W);
}

void RenduDeuxBouts::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    if (m_enfants.size() != 2) {
        // With any count other than two children, the box takes the smallest allowed size.
        definirTaille(c.plusPetite());
        return;
    }
    const double W = c.maxLargeur;
    auto [wa, wb] = _largeurs(*m_enfants[0], *m_enfants[1], W);
    moteur::RenduBoite& g = *m_enfants[0];
    moteur::RenduBoite& d = *m_enfants[1];
    g.mettreEnPage(Contraintes{wa, wa, 0, moteur::infini}, true);
    d.mettreEnPage(Contraintes{wb, wb, 0, moteur::infini}, true);
    const double ba = g.ligneDeBase().value_or(g.taille().hauteur);
    const double bb = d.ligneDeBase().value_or(d.taille().hauteur);
    const double B = std::max(ba, bb);
    // Each child moves down so that its baseline lands on B, the lower of the two. A child with no
    // baseline is aligned by its bottom edge. The right child sits flush with the right edge.
    g.donneesParent().decalage = {0, B - ba};
    d.donneesParent().decalage = {W - wb, B - bb};
    definirTaille(c.contraindre({W, std::max(B - ba + g.taille().hauteur, B - bb + d.taille().hauteur)}));
}

Taille RenduDeuxBouts::calculerTailleSeche(const Contraintes& c) {
    if (m_enfants.size() != 2) return c.plusPetite();
    const double W = c.maxLargeur;
    auto [wa, wb] = _largeurs(*m_enfants[0], *m_enfants[1], W);
    const Contraintes ca{wa, wa, 0, moteur::infini}, cb{wb, wb, 0, moteur::infini};
    const Taille ta = m_enfants[0]->tailleSeche(ca), tb = m_enfants[1]->tailleSeche(cb);
    const double ba = m_enfants[0]->ligneDeBaseSeche(ca).value_or(ta.hauteur);
    const double bb = m_enfants[1]->ligneDeBaseSeche(cb).value_or(tb.hauteur);
    const double B = std::max(ba, bb);
    return c.contraindre({W, std::max(B - ba + ta.hauteur, B - bb + tb.hauteur)});
}

double RenduDeuxBouts::calculerLargeurMin(double h) {
    double s = ecart;
    for (moteur::RenduBoite* e : m_enfants)
        s += e->largeurMinIntrinseque(moteur::infini);
    return s;
}

double RenduDeuxBouts::calculerLargeurMax(double h) {
    double s = ecart;
    for (moteur::RenduBoite* e : m_enfants)
        s += e->largeurMaxIntrinseque(moteur::infini);
    return s;
}

// Found by a dry layout at width l, which mirrors `executerMiseEnPage`. The maximum height reuses
// this.
double RenduDeuxBouts::calculerHauteurMin(double l) {
    return calculerTailleSeche(Contraintes{0, l, 0, moteur::infini}).hauteur;
}

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool repliSelonTaille = moteur::declarerPeintSelonTaille(typeid(RenduRepli), true);
[[maybe_unused]] const bool deuxBoutsSelonTaille = moteur::declarerPeintSelonTaille(typeid(RenduDeuxBouts), true);
} // namespace

} // namespace kit

std::unique_ptr<moteur::RenduBoite> RangeeRepliee::creerRendu() const {
    return std::make_unique<kit::RenduRepli>();
}

// Each setter marks layout only when its value changes.
void RangeeRepliee::mettreAJourRendu(moteur::RenduBoite& r) const {
    auto& repli = static_cast<kit::RenduRepli&>(r);
    repli.definirEspace(espace);
    repli.definirVertical(vertical);
    repli.definirEntre(entre);
    repli.definirPousse(pousse);
    repli.definirTire(tire);
}

std::unique_ptr<moteur::RenduBoite> DeuxBouts::creerRendu() const {
    return std::make_unique<kit::RenduDeuxBouts>();
}

// Builds rows of n cells. Each cell is wrapped in `Etendu`, so every cell gets an equal share of
// the row. Spacers of `espace` go between rows and between cells. Example: 5 children in 2 columns
// give the rows [0,1], [2,3] and [4, empty].
moteur::PtrElement Grille::construire(moteur::Contexte&) const {
    using namespace moteur;
    // A grid of 0 columns (or fewer) lays out as one column.
    const size_t n = size_t(std::max(1, colonnes));
    Enfants lignes;
    for (size_t s = 0; s < enfants.size(); s += n) {
        if (s > 0) lignes.push_back(cree<BoiteTaillee>(std::nullopt, espace));
        Enfants cases;
        for (size_t i = s; i < s + n; ++i) {
            if (i > s) cases.push_back(cree<BoiteTaillee>(espace, std::nullopt));
            // Empty boxes fill out the last row, so its columns line up with the rows above.
            PtrElement c = i < enfants.size() ? enfants[i] : cree<moteur::Vide>();
            cases.push_back(cree<Etendu>(c));
        }
        auto ligne = std::make_shared<Flex>(Axe::horizontal, std::move(cases));
        ligne->transversal = etirer ? AlignementTransversal::etirer : AlignementTransversal::debut;
        // `HauteurIntrinseque` makes the row as tall as its tallest cell, and the stretch
        // alignment then fills every cell to that height.
        lignes.push_back(etirer ? PtrElement(cree<HauteurIntrinseque>(ligne)) : PtrElement(ligne));
    }
    return colonne(std::move(lignes), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                   TailleAxePrincipal::min);
}
