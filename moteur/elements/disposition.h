// Standard one-child layout elements: padding, alignment, constrained, sized and limited boxes,
// a filler, intrinsic height.
#pragma once

#include "moteur/base/alignement.h"
#include "moteur/base/contraintes.h"
#include "moteur/base/marges.h"
#include "moteur/elements/noeud_rendu.h"

namespace moteur {

// Insets its child by marges; a new value reaches the existing render object through
// mettreAJourRendu.
class Rembourrage : public ElementRenduEnfant {
public:
    Rembourrage(Marges marges, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), marges(marges) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Marges marges;
};

// Places its child by alignement; both factors are handed to RenduAlignement as given and are
// absent by default.
class Aligner : public ElementRenduEnfant {
public:
    Aligner(Alignement alignement, PtrElement enfant, std::optional<double> facteurLargeur = {},
            std::optional<double> facteurHauteur = {}, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), alignement(alignement),
          facteurLargeur(facteurLargeur), facteurHauteur(facteurHauteur) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Alignement alignement;
    std::optional<double> facteurLargeur, facteurHauteur;
};

// Aligner fixed to the centre with no factors. Being its own type, it never updates a node made
// from a plain Aligner; that node is replaced instead.
class Centrer : public Aligner {
public:
    explicit Centrer(PtrElement enfant, Cle cle = {})
        : Aligner(Alignement::centre(), std::move(enfant), {}, {}, std::move(cle)) {}
};

// Hands contraintes unchanged to a RenduBoiteContrainte, the same render type BoiteTaillee uses.
class BoiteContrainte : public ElementRenduEnfant {
public:
    BoiteContrainte(Contraintes contraintes, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), contraintes(contraintes) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Contraintes contraintes;
};

// A box of a fixed width and/or height (the other dimension follows the child).
class BoiteTaillee : public ElementRenduEnfant {
public:
    // The child may be left null. largeur and hauteur are turned into constraints through
    // pourTailles on creation and again on each update.
    BoiteTaillee(std::optional<double> largeur, std::optional<double> hauteur, PtrElement enfant = nullptr,
                 Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), largeur(largeur), hauteur(hauteur) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    std::optional<double> largeur, hauteur;
};

class BoiteLimitee : public ElementRenduEnfant {
public:
    // Both limits are required, and they are passed to RenduBoiteLimitee on creation and on every
    // update.
    BoiteLimitee(double maxLargeur, double maxHauteur, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), maxLargeur(maxLargeur),
          maxHauteur(maxHauteur) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    double maxLargeur, maxHauteur;
};

// Takes the largest size allowed, 0 in a direction where the room is unbounded.
class Remplisseur : public ElementRenduFeuille {
public:
    // A leaf with no child; only the key can be set.
    explicit Remplisseur(Cle cle = {}) : ElementRenduFeuille(std::move(cle)) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
};

// Adds no fields and no mettreAJourRendu, so an update has nothing to push to its render object.
class HauteurIntrinseque : public ElementRenduEnfant {
public:
    using ElementRenduEnfant::ElementRenduEnfant;
    std::unique_ptr<RenduBoite> creerRendu() const override;
};

} // namespace moteur
