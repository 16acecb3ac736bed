// A row that wraps its children onto several runs (left to right, runs top to bottom).
#pragma once

#include "moteur/rendu/enfants.h"

namespace moteur {

enum class AlignementRepli { debut, fin, centre, espaceEntre };

class RenduRepli : public RenduBoiteEnfants {
public:
    RenduRepli(double espacement = 0, double espacementRuns = 0)
        : m_espacement(espacement), m_espacementRuns(espacementRuns) {}
    void definirEspacements(double entreEnfants, double entreRuns);
    void definirAlignement(AlignementRepli a) {
        if (changer(m_alignement, a)) marquerMiseEnPage();
    }
    // Position of a child in the height of its run: 0 top, 0.5 centre, 1 bottom.
    void definirVertical(double v) {
        if (changer(m_vertical, v)) marquerMiseEnPage();
    }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override { return hauteurPour(l); }
    double calculerHauteurMax(double l) override { return hauteurPour(l); }

private:
    Taille disposer(const Contraintes& c, bool sec);
    double hauteurPour(double l);
    double m_espacement, m_espacementRuns;
    AlignementRepli m_alignement = AlignementRepli::debut;
    double m_vertical = 0;
};

} // namespace moteur
