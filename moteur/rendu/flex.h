// Rows and columns: children along a main axis, flexible children sharing the free space.
#pragma once

#include "moteur/rendu/enfants.h"

namespace moteur {

// The main axis: horizontal makes a row, vertical a column.
enum class Axe { horizontal, vertical };
// Where leftover main-axis space goes: before, halfway, or between the children.
enum class AlignementPrincipal { debut, fin, centre, espaceEntre, espaceAutour, espaceUniforme };
// max fills a bounded main extent; min takes only what the children and spacing need.
enum class TailleAxePrincipal { min, max };
// etirer gives every child the full cross extent when it is bounded; ligneDeBase lines up
// baselines in a row only.
enum class AlignementTransversal { debut, fin, centre, etirer, ligneDeBase };

class RenduFlex : public RenduBoiteEnfants {
public:
    explicit RenduFlex(Axe axe = Axe::horizontal) : m_axe(axe) {}
    void definirAxe(Axe a) {
        // Each setter asks for a new layout through marquerMiseEnPage only when changer answers
        // true.
        if (changer(m_axe, a)) marquerMiseEnPage();
    }
    void definirAlignementPrincipal(AlignementPrincipal a) {
        if (changer(m_principal, a)) marquerMiseEnPage();
    }
    void definirTailleAxePrincipal(TailleAxePrincipal t) {
        if (changer(m_tailleAxe, t)) marquerMiseEnPage();
    }
    void definirAlignementTransversal(AlignementTransversal a) {
        if (changer(m_transversal, a)) marquerMiseEnPage();
    }
    void definirEspacement(double e) {
        if (changer(m_espacement, e)) marquerMiseEnPage();
    }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBase() override;

private:
    struct Resultat;
    Resultat calculer(const Contraintes& c, bool sec);
    // Shared by the four intrinsic queries; principal says whether the asked dimension lies along
    // the main axis.
    double intrinseque(bool principal, double etendue, bool maximum);
    Axe m_axe;
    AlignementPrincipal m_principal = AlignementPrincipal::debut;
    // By default a row fills a bounded main extent and centres its children across.
    TailleAxePrincipal m_tailleAxe = TailleAxePrincipal::max;
    AlignementTransversal m_transversal = AlignementTransversal::centre;
    double m_espacement = 0;
};

} // namespace moteur
