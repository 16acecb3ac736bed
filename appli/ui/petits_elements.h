// Small elements of the staff screens: the 13-px check box, the rounded card, the application's logo
// and the yellow band with red diagonal stripes.
#pragma once

#include "theme/jetons.h"
#include "moteur/base/couleur.h"
#include "moteur/elements/composants.h"
#include "moteur/rendu/boites.h"

#include <functional>
#include <string>

// A check box of 13 × 13 at the centre-left of a 13 × 20 area, all of which reacts to a tap by calling
// `onChange` with the opposite value; the caller rebuilds it with the new value.
class CaseACocher : public moteur::ElementSansEtat {
public:
    CaseACocher(bool coche, std::function<void(bool)> onChange, moteur::Cle cle = {},
                std::string libelle = {})
        : ElementSansEtat(std::move(cle)), coche(coche), onChange(std::move(onChange)),
          libelle(std::move(libelle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    bool coche;
    std::function<void(bool)> onChange;
    // The name read out: the text beside the box (none inside a chip that is itself the check box).
    std::string libelle;
};

// The card that groups a block of a screen: full width, padding 16, radius 18.
class Carte : public moteur::ElementSansEtat {
public:
    explicit Carte(moteur::PtrElement enfant, moteur::Couleur couleur = Couleurs::blanc.rgba(), moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), enfant(std::move(enfant)), couleur(couleur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    moteur::PtrElement enfant;
    moteur::Couleur couleur;
};

// The logo (assets/icone.svg) at 52 × 52, in a rounded square of radius 12.
class Logo : public moteur::ElementSansEtat {
public:
    explicit Logo(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// A full-width band `hauteur` high, yellow with red stripes at 135 degrees every 28 px, starting on
// a whole device pixel.
class BandeBx : public moteur::ElementSansEtat {
public:
    explicit BandeBx(double hauteur, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), hauteur(hauteur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    double hauteur;
};

namespace kit {

// The white tick of a checked box over a w × h square.
class PeintreCoche : public moteur::Peintre {
public:
    void peindre(moteur::ContextePeinture& ctx, moteur::Taille t) const override;
    bool doitRepeindre(const moteur::Peintre& ancien) const override { return false; }
};

class PeintreBande : public moteur::Peintre {
public:
    void peindre(moteur::ContextePeinture& ctx, moteur::Taille t) const override;
    bool doitRepeindre(const moteur::Peintre& ancien) const override { return false; }
    // Whether the point of a w × h band lies on a red stripe (along the gradient line).
    static bool rouge(moteur::Taille t, moteur::Decalage p);
};

} // namespace kit
