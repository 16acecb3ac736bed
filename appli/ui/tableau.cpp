/*
 * Sizes and draws cell tables. `RenduTableau` reads its cells row after row: `mesurer` takes each
 * column's minimum and maximum widths, and `_largeurs` turns those into widths for the chosen
 * width. `executerMiseEnPage` then stacks the rows and records separator bands, which
 * `peindreContenu` fills before the cells. `TableauDefilant` picks its width from the constraints,
 * inside a sideways scroll. `TableauParesseux` computes the column widths once and imposes them on
 * the header and on each lazily built row, so that they all line up.
 */
#include "ui/tableau.h"

#include "moteur/defilement/defilement.h"
#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/rendu/contexte_peinture.h"

#include <algorithm>
#include <numeric>

using moteur::Contraintes;

namespace kit {

std::vector<double> RenduTableau::_largeurs(const Mesures& m, double W) {
    const size_t n = m.max.size();
    std::vector<double> l(n);
    if (n == 0) return l;
    const double smin = std::accumulate(m.min.begin(), m.min.end(), 0.0);
    const double smax = std::accumulate(m.max.begin(), m.max.end(), 0.0);
    // Example: min {20, 30} and max {60, 100} give smin 50 and smax 160. At W=105, each column
    // goes halfway from its min to its max: 40 and 65. At W=200, the extra 40 is added in
    // proportion to max: 75 and 125.
    for (size_t c = 0; c < n; ++c) {
        // The tests run in this order so that the last branch only sees smin < W < smax, which
        // keeps its divisor positive.
        if (smax <= 0)
            l[c] = W / double(n);
        else if (W >= smax)
            l[c] = m.max[c] + (W - smax) * m.max[c] / smax;
        else if (W <= smin)
            l[c] = m.min[c];
        else
            l[c] = m.min[c] + (W - smin) / (smax - smin) * (m.max[c] - m.min[c]);
    }
    return l;
}

RenduTableau::Mesures RenduTableau::mesurer() {
    const size_t n = size_t(m_colonnes);
    Mesures m{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    for (size_t i = 0; i < m_enfants.size(); ++i) {
        // The header is counted too: cell i belongs to column i % n.
        const size_t c = i % n;
        m.min[c] = std::max(m.min[c], m_enfants[i]->largeurMinIntrinseque(moteur::infini));
        m.max[c] = std::max(m.max[c], m_enfants[i]->largeurMaxIntrinseque(moteur::infini));
    }
    return m;
}

double RenduTableau::calculerLargeurMax(double) {
    if (m_imposees) return std::max(m_largeurMin, std::accumulate(m_imposees->begin(), m_imposees->end(), 0.0));
    const Mesures m = mesurer();
    return std::max(m_largeurMin, std::accumulate(m.max.begin(), m.max.end(), 0.0));
}

void RenduTableau::executerMiseEnPage() {
    const Contraintes& k = contraintes();
    // The width to fill is the given width, else the bounded offered width, else the natural
    // width, and never below `largeurMin`.
    double W = m_largeur           ? *m_largeur
               : k.largeurBornee() ? k.maxLargeur
                                   : largeurMaxIntrinseque(moteur::infini);
    W = std::max(W, m_largeurMin);
    const size_t n = size_t(m_colonnes);
    // Imposed widths ignore W. The resize pads missing columns with zero and drops extra ones, so
    // every column index below n is valid.
    m_largeursColonnes = m_imposees ? *m_imposees : _largeurs(mesurer(), W);
    m_largeursColonnes.resize(n, 0.0);
    std::vector<double> x(n, 0.0);
    for (size_t c = 1; c < n; ++c)
        x[c] = x[c - 1] + m_largeursColonnes[c - 1];
    const double largeur = std::accumulate(m_largeursColonnes.begin(), m_largeursColonnes.end(), 0.0);

    m_separateurs.clear();
    double y = 0;
    for (size_t s = 0; s < m_enfants.size(); s += n) {
        // From s >= 2n on, a band goes before each body row, so none lies between the header and
        // the first body row.
        if (s >= 2 * n && m_espace > 0) {
            m_separateurs.push_back(y);
            y += m_espace;
        }
        const size_t fin = std::min(m_enfants.size(), s + n);
        double R = 0;
        for (size_t i = s; i < fin; ++i) {
            m_enfants[i]->mettreEnPage(Contraintes{0, m_largeursColonnes[i - s], 0, moteur::infini}, true);
            R = std::max(R, m_enfants[i]->taille().hauteur);
        }
        for (size_t i = s; i < fin; ++i) {
            const size_t c = i - s;
            const moteur::Taille t = m_enfants[i]->taille();
            // Cells get a loose width, so a narrower cell in a listed column is shifted to end at
            // the column's right edge. Every cell is centred vertically in its row height R.
            const double cx = m_aDroite.count(int(c)) ? x[c] + m_largeursColonnes[c] - t.largeur : x[c];
            m_enfants[i]->donneesParent().decalage = {cx, y + (R - t.hauteur) / 2};
        }
        y += R;
    }
    definirTaille(k.contraindre({largeur, y}));
}

void RenduTableau::peindreContenu(moteur::ContextePeinture& ctx, moteur::Decalage d) {
    // The bands span the full table width and are painted first, so the cells draw over them.
    for (double t : m_separateurs)
        ctx.peintre().fillRect(QRectF(d.dx, d.dy + t, taille().largeur, m_espace), m_couleurSeparateur.qt());
    RenduBoiteEnfants::peindreContenu(ctx, d);
}

} // namespace kit

TableauAuto::TableauAuto(std::optional<double> largeur, ChampsTableau c, moteur::Cle cle)
    : ElementRenduEnfants(std::move(c.cases), std::move(cle)), largeur(largeur), colonnes(c.colonnes),
      aDroite(std::move(c.aDroite)), espace(c.espace), couleurSeparateur(c.couleurSeparateur),
      largeurMin(c.largeurMin), largeursColonnes(std::move(c.largeursColonnes)) {}

std::unique_ptr<moteur::RenduBoite> TableauAuto::creerRendu() const {
    return std::make_unique<kit::RenduTableau>();
}

void TableauAuto::mettreAJourRendu(moteur::RenduBoite& r) const {
    auto& t = static_cast<kit::RenduTableau&>(r);
    t.definirColonnes(colonnes);
    t.definirLargeur(largeur);
    t.definirLargeurMin(largeurMin);
    t.definirEspace(espace);
    t.definirADroite(aDroite);
    t.definirCouleurSeparateur(couleurSeparateur);
    t.definirLargeursImposees(largeursColonnes);
}

moteur::PtrElement TableauDefilant::construire(moteur::Contexte&) const {
    ChampsTableau c = champs;
    return moteur::cree<moteur::ConstructeurMiseEnPage>(
        [c](moteur::Contexte&, const Contraintes& k) -> moteur::PtrElement {
            // A bounded width is given to the table, so it fills it; when unbounded, the table
            // takes its natural width. The scroll lets a table wider than the offered space scroll
            // sideways.
            const std::optional<double> l = k.largeurBornee() ? std::optional(k.maxLargeur) : std::nullopt;
            return moteur::cree<moteur::DefilementSimple>(moteur::cree<TableauAuto>(l, c),
                                                          moteur::Axe::horizontal);
        });
}

moteur::PtrElement TableauParesseux::construire(moteur::Contexte& ctx) const {
    // Measured once per build and shared with the layout builder, without building any row.
    auto mesures = std::make_shared<const kit::RenduTableau::Mesures>(champs.mesures(ctx));
    ChampsTableauParesseux c = champs;
    return moteur::cree<moteur::ConstructeurMiseEnPage>(
        [c, mesures](moteur::Contexte&, const Contraintes& k) -> moteur::PtrElement {
            // The widths `TableauAuto` finds for the width offered (its natural width when unbounded).
            const double W = k.largeurBornee() ? k.maxLargeur
                                               : std::accumulate(mesures->max.begin(), mesures->max.end(), 0.0);
            // These are the widths `TableauAuto` would find. Each row is its own `TableauAuto`, so
            // the widths are imposed on all of them to keep the columns aligned.
            const std::vector<double> largeurs = kit::RenduTableau::_largeurs(*mesures, W);
            const double largeur = std::accumulate(largeurs.begin(), largeurs.end(), 0.0);
            auto rangee = [c, largeurs](moteur::Enfants cases, moteur::Cle cle = {}) {
                return moteur::cree<TableauAuto>(
                    std::nullopt,
                    ChampsTableau{.colonnes = c.colonnes, .aDroite = c.aDroite, .cases = std::move(cases), .largeursColonnes = largeurs},
                    std::move(cle));
            };
            // Rows are built by index only when shown. `cleItem` lets the list keep a row's node
            // when rows move.
            auto corps = std::make_shared<moteur::ListeParesseuse>(
                c.lignes, [c, rangee](moteur::Contexte&, int i) -> moteur::PtrElement {
                    return rangee(c.ligne(i), c.cleLigne ? c.cleLigne(i) : moteur::Cle());
                });
            corps->cleItem = c.cleLigne;
            // The fixed width gives the column of rows the table's total width inside the sideways
            // scroll.
            return moteur::cree<moteur::DefilementSimple>(
                moteur::cree<moteur::BoiteTaillee>(
                    largeur, std::nullopt,
                    moteur::colonne({rangee(c.entete), corps}, 0, moteur::AlignementTransversal::etirer,
                                    moteur::AlignementPrincipal::debut, moteur::TailleAxePrincipal::min)),
                moteur::Axe::horizontal);
        });
}
