/*
 * Shared building blocks for the follow-up pages: a long date from a day or a timestamp,
 * whole-number shares out of 10000, a rounded progress bar, a stretched column and a fixed-height
 * spacer. BarresVentes builds a lazy list of labelled bars, each scaled against the largest value
 * in the list.
 */
#include "patron/suivi/commun.h"

#include "noyau/format.h"
#include "noyau/jours.h"

#include "theme/jetons.h"
#include "ui/texte.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/rendu/contexte_peinture.h"

#include <QPainter>

#include <algorithm>

using namespace moteur;

namespace suivi {

// An empty day gives an empty text. A 10-character day that jours::lire accepts is formatted at
// noon UTC; anything else goes to format::date unchanged.
std::string dateLongue(const std::string& jour) {
    if (jour.empty()) return {};
    if (jour.size() == 10 && jours::lire(jour)) return format::date(jour + "T12:00:00Z");
    return format::date(jour);
}

// Each amount is raised to at least 1, and its share of 10000 is rounded half up, then clamped to
// the range 1 to 10000. With {1, 3} the total is 4, which gives 20004 / 8 = 2500 and 60004 / 8 =
// 7500. The 128-bit sums keep large amounts from overflowing. The rounded shares need not add up
// to exactly 10000.
std::vector<int64_t> partsDeBase(const std::vector<int64_t>& montants) {
    __int128 total = 0;
    for (int64_t m : montants) total += std::max<int64_t>(m, 1);
    std::vector<int64_t> parts;
    parts.reserve(montants.size());
    for (int64_t m : montants) {
        const __int128 a = std::max<int64_t>(m, 1);
        // round(a × 10000 / total), halves up: every term is positive.
        const __int128 b = (a * 20000 + total) / (2 * total);
        parts.push_back(static_cast<int64_t>(std::clamp<__int128>(b, 1, 10000)));
    }
    return parts;
}

namespace {

class PeintreBarre : public Peintre {
public:
    PeintreBarre(double part, QColor couleur) : m_part(part), m_couleur(couleur) {}
    void peindre(ContextePeinture& ctx, Taille t) const override {
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(CouleursPatron::toile);
        p.drawRoundedRect(QRectF(0, 0, t.largeur, t.hauteur), t.hauteur / 2, t.hauteur / 2);
        // The track is always painted; the coloured fill is painted only for a positive share and
        // spans that share of the width.
        if (m_part > 0) {
            p.setBrush(m_couleur);
            p.drawRoundedRect(QRectF(0, 0, t.largeur * m_part, t.hauteur), t.hauteur / 2, t.hauteur / 2);
        }
        p.restore();
    }
    // Assumes the old painter is also a PeintreBarre, and repaints only when the share or the
    // colour changed.
    bool doitRepeindre(const Peintre& ancien) const override {
        const auto& a = static_cast<const PeintreBarre&>(ancien);
        return a.m_part != m_part || a.m_couleur != m_couleur;
    }

private:
    double m_part;
    QColor m_couleur;
};

} // namespace

// The share is clamped to 0 to 1 before painting; the bar takes the full available width and a
// height of 8.
PtrElement barre(double part, QColor couleur, Cle cle) {
    return cree<Dessin>(std::make_shared<PeintreBarre>(std::clamp(part, 0.0, 1.0), couleur), Taille{},
                        cree<BoiteTaillee>(infini, 8.0), std::move(cle));
}

PtrElement pile(Enfants enfants, double espace) {
    return colonne(std::move(enfants), espace, AlignementTransversal::etirer, AlignementPrincipal::debut,
                   TailleAxePrincipal::min);
}

PtrElement vide(double hauteur) {
    return cree<BoiteTaillee>(std::nullopt, hauteur);
}

} // namespace suivi

PtrElement BarresVentes::construire(Contexte&) const {
    namespace P = CouleursPatron;
    // Starting at 1 avoids dividing by zero; a bar with a value of 0 or less gets a share of 0
    // after the clamp.
    int64_t max = 1;
    for (const auto& b : barres) max = std::max(max, b.valeur);
    // One item per bar, its label row above it, made only while it shows.
    auto moi = std::static_pointer_cast<const BarresVentes>(shared_from_this());
    auto liste = std::make_shared<ListeParesseuse>(int(barres.size()), [moi, max](Contexte&, int i) -> PtrElement {
        const auto& b = moi->barres[size_t(i)];
        return suivi::pile(
            {rangee({cree<Etendu>(texte(b.libelle, {.style = jetons::texte(jetons::t(14, 20), {.couleur = P::encre, .graisse = 800}),
                                                    .lignesMax = 1,
                                                    .debordement = Debordement::ellipse})),
                     cree<BoiteTaillee>(8.0, std::nullopt),
                     texte(b.affiche, {.style = jetons::texte(jetons::t(14, 20), {.couleur = P::attenue, .graisse = 600})})}),
             suivi::vide(4),
             suivi::barre(static_cast<double>(b.valeur) / static_cast<double>(max), moi->couleur,
                          Cle("barre:" + std::to_string(i)))});
    });
    liste->espacement = 10;
    return liste;
}
