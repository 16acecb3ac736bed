// Tables whose columns follow their content: each column at least as wide as its widest unbreakable
// content, growing towards its natural width as room allows, room beyond that shared in proportion;
// right-aligned columns for amounts, a separator band between body rows; and the same table in a
// sideways scroll area filling the width offered.
#pragma once

#include "theme/jetons.h"
#include "moteur/base/couleur.h"
#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <set>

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
};

// A `TableauAuto` filling the width offered, scrolling sideways when it is wider.
class TableauDefilant : public moteur::ElementSansEtat {
public:
    explicit TableauDefilant(ChampsTableau champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), champs(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    ChampsTableau champs;
};
