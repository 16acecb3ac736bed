// Stacks, positioned children and wrapping rows.
#pragma once

#include "moteur/elements/donnees_parent.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/pile.h"
#include "moteur/rendu/repli.h"

namespace moteur {

// Defaults: aligned top-left, with the lache fit.
class Pile : public ElementRenduEnfants {
public:
    explicit Pile(Enfants enfants, Alignement alignement = Alignement::hautGauche(),
                  AjustementPile ajustement = AjustementPile::lache, Cle cle = {})
        : ElementRenduEnfants(std::move(enfants), std::move(cle)), alignement(alignement),
          ajustement(ajustement) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Alignement alignement;
    AjustementPile ajustement;
};

// Each edge or size is optional and can be left unset. The defaulted == compares all six.
struct Bords {
    std::optional<double> gauche, haut, droite, bas, largeur, hauteur;
    bool operator==(const Bords&) const = default;
};

// Writes `bords` into the child's render object parent data through the parent-data node.
class Positionne : public ElementDonneesParent {
public:
    Positionne(Bords bords, PtrElement enfant, Cle cle = {})
        : ElementDonneesParent(std::move(enfant), std::move(cle)), bords(bords) {}
    bool appliquer(DonneesParent& d) const override;
    Bords bords;
};

// `alignement` and `vertical` are not constructor parameters, so callers set them on the element
// after constructing it.
class Repli : public ElementRenduEnfants {
public:
    Repli(Enfants enfants, double espacement = 0, double espacementRuns = 0, Cle cle = {})
        : ElementRenduEnfants(std::move(enfants), std::move(cle)), espacement(espacement),
          espacementRuns(espacementRuns) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    double espacement, espacementRuns;
    AlignementRepli alignement = AlignementRepli::debut;
    double vertical = 0;
};

} // namespace moteur
