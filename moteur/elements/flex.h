// Rows, columns and their flexible children.
#pragma once

#include "moteur/elements/donnees_parent.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/flex.h"

namespace moteur {

// Base of rows and columns. The settings after axe are public fields with defaults, so a builder
// can set them after construction, as rangee and colonne do.
class Flex : public ElementRenduEnfants {
public:
    Flex(Axe axe, Enfants enfants, Cle cle = {})
        : ElementRenduEnfants(std::move(enfants), std::move(cle)), axe(axe) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;

    Axe axe;
    AlignementPrincipal principal = AlignementPrincipal::debut;
    TailleAxePrincipal tailleAxe = TailleAxePrincipal::max;
    AlignementTransversal transversal = AlignementTransversal::centre;
    double espacement = 0;
};

// Fixes the axis to horizontal. As its own type, it never updates a node built from rangee, which
// creates a plain Flex.
class Rangee : public Flex {
public:
    explicit Rangee(Enfants enfants, Cle cle = {})
        : Flex(Axe::horizontal, std::move(enfants), std::move(cle)) {}
};

class Colonne : public Flex {
public:
    explicit Colonne(Enfants enfants, Cle cle = {})
        : Flex(Axe::vertical, std::move(enfants), std::move(cle)) {}
};

// A child of a row or column taking `flex` shares of the free room (all of its share when `serre`).
class Etendu : public ElementDonneesParent {
public:
    // Defaults to one share and tight. appliquer reports whether either value differed from what
    // the parent data held.
    Etendu(PtrElement enfant, int flex = 1, bool serre = true, Cle cle = {})
        : ElementDonneesParent(std::move(enfant), std::move(cle)), flex(flex), serre(serre) {}
    bool appliquer(DonneesParent& d) const override;
    int flex;
    bool serre;
};

// Builders for the usual shapes, so screens read like their layout.
std::shared_ptr<const Flex> rangee(Enfants enfants, double espacement = 0,
                                   AlignementTransversal t = AlignementTransversal::centre,
                                   AlignementPrincipal p = AlignementPrincipal::debut,
                                   TailleAxePrincipal taille = TailleAxePrincipal::max);
// Same as rangee with a vertical axis; both return a Flex, not a Colonne.
std::shared_ptr<const Flex> colonne(Enfants enfants, double espacement = 0,
                                    AlignementTransversal t = AlignementTransversal::centre,
                                    AlignementPrincipal p = AlignementPrincipal::debut,
                                    TailleAxePrincipal taille = TailleAxePrincipal::max);

} // namespace moteur
