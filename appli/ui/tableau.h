// Tables whose columns follow their content: each column at least as wide as its widest unbreakable
// content, growing towards its natural width as room allows, room beyond that shared in proportion;
// right-aligned columns for amounts, a separator band between body rows; the same table in a
// sideways scroll area filling the width offered; and a long one whose body rows are built only while
// they show.
#pragma once

#include "theme/jetons.h"
#include "moteur/base/couleur.h"
#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kit {

class RenduTableau : public moteur::RenduBoiteEnfants {
public:
    void definirColonnes(int n) {
        if (moteur::changer(m_colonnes, std::max(1, n))) marquerMiseEnPage();
    }
    void definirLargeur(std::optional<double> l) {
        if (moteur::changer(m_largeur, l)) marquerMiseEnPage();
    }
    void definirLargeurMin(double l) {
        if (moteur::changer(m_largeurMin, l)) marquerMiseEnPage();
    }
    void definirEspace(double e) {
        if (moteur::changer(m_espace, e)) marquerMiseEnPage();
    }
    // Fixed column widths (none: measured from the cells).
    void definirLargeursImposees(std::optional<std::vector<double>> l) {
        if (moteur::changer(m_imposees, std::move(l))) marquerMiseEnPage();
    }
    void definirADroite(std::set<int> a) {
        m_aDroite = std::move(a);
        marquerMiseEnPage();
    }
    void definirCouleurSeparateur(moteur::Couleur c) {
        if (moteur::changer(m_couleurSeparateur, c)) marquerPeinture();
    }
    const std::vector<double>& separateurs() const { return m_separateurs; }
    const std::vector<double>& largeursColonnes() const { return m_largeursColonnes; }

    struct Mesures {
        std::vector<double> min, max;
    };
    // Column widths for a width W from the columns' minimum and maximum widths.
    static std::vector<double> _largeurs(const Mesures& m, double W);

protected:
    void executerMiseEnPage() override;
    double calculerLargeurMin(double h) override { return m_largeurMin; }
    double calculerLargeurMax(double h) override;
    void peindreContenu(moteur::ContextePeinture& ctx, moteur::Decalage d) override;

private:
    Mesures mesurer();
    int m_colonnes = 1;
    std::optional<double> m_largeur;
    double m_largeurMin = 0;
    double m_espace = 0;
    std::set<int> m_aDroite;
    std::optional<std::vector<double>> m_imposees;
    moteur::Couleur m_couleurSeparateur;
    std::vector<double> m_separateurs, m_largeursColonnes;
};

} // namespace kit

struct ChampsTableau {
    int colonnes = 1;
    std::set<int> aDroite;
    double espace = 0;
    moteur::Couleur couleurSeparateur = Couleurs::bordure.rgba();
    double largeurMin = 0;
    moteur::Enfants cases; // row after row; the first row is the header
    std::optional<std::vector<double>> largeursColonnes; // given: the cells are not measured
};

class TableauAuto : public moteur::ElementRenduEnfants {
public:
    TableauAuto(std::optional<double> largeur, ChampsTableau champs, moteur::Cle cle = {});
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    std::optional<double> largeur;
    int colonnes;
    std::set<int> aDroite;
    double espace;
    moteur::Couleur couleurSeparateur;
    double largeurMin;
    std::optional<std::vector<double>> largeursColonnes;
};

// A `TableauAuto` filling the width offered, scrolling sideways when it is wider.
class TableauDefilant : public moteur::ElementSansEtat {
public:
    explicit TableauDefilant(ChampsTableau champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), champs(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    ChampsTableau champs;
};

// A `TableauDefilant` of `lignes` body rows under the `entete` row, whose body rows are built from
// `ligne` (its cells, in column order) only while the page's scroll view shows them. The rows are not
// built to measure them: `mesures` gives each column's minimum and maximum widths over all its cells,
// header included, as the cells would answer them; the columns are then sized as `TableauAuto` sizes
// them. No separator band.
struct ChampsTableauParesseux {
    int colonnes = 1;
    std::set<int> aDroite;
    moteur::Enfants entete;
    int lignes = 0;
    std::function<moteur::Enfants(int ligne)> ligne;
    std::function<moteur::Cle(int ligne)> cleLigne; // optional: rows keep their nodes when others move
    // Asked at each build, where the table is built (its default text style).
    std::function<kit::RenduTableau::Mesures(moteur::Contexte&)> mesures;
};

class TableauParesseux : public moteur::ElementSansEtat {
public:
    explicit TableauParesseux(ChampsTableauParesseux champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), champs(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    ChampsTableauParesseux champs;
};
