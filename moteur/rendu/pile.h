// Children on top of each other: the others sized by the stack, positioned ones placed by their
// edges (parent data), later children painted above.
#pragma once

#include "moteur/base/alignement.h"
#include "moteur/rendu/enfants.h"

namespace moteur {

enum class AjustementPile { lache, etendre, passer };

class RenduPile : public RenduBoiteEnfants {
public:
    explicit RenduPile(Alignement a = Alignement::hautGauche()) : m_alignement(a) {}
    void definirAlignement(Alignement a) {
        if (changer(m_alignement, a)) marquerMiseEnPage();
    }
    void definirAjustement(AjustementPile a) {
        if (changer(m_ajustement, a)) marquerMiseEnPage();
    }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBase() override { return plusHauteLigneDeBase(); }

private:
    Contraintes pourNonPositionnes(const Contraintes& c) const;
    Taille tailleDe(const Contraintes& c, bool sec);
    Alignement m_alignement;
    AjustementPile m_ajustement = AjustementPile::lache;
};

} // namespace moteur
