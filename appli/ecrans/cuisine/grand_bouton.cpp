/*
 * Builds the large button as a padded, rounded box holding its centred bold label, wrapped as one
 * semantic button named by the label. With an action the box answers taps; without one it is drawn
 * at half opacity and announced as disabled.
 */
#include "ecrans/cuisine/grand_bouton.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"

using namespace moteur;

// The constraints set a minimum height of 56 and no maximum. The border is added only when a
// border colour is set, and its width is `epaisseurBordure`.
PtrElement GrandBouton::construire(Contexte&) const {
    DecorationBoite d;
    d.couleur = fond.rgba();
    d.rayons = Rayons::tous(12);
    if (bordure) d.bordure = Bordure::toutes(bordure->rgba(), epaisseurBordure);
    PtrElement corps = boite({.alignement = Alignement::centre(),
                              .remplissage = Marges::symetriques(16, 10),
                              .decoration = d,
                              .contraintes = Contraintes{0, infini, 56, infini},
                              .enfant = texte(libelle, {.style = jetons::texte(jetons::t18, {.couleur = couleurTexte,
                                                                                             .graisse = 800}),
                                                        .alignement = AlignementTexte::centre})});
    // One button for assistive tools, marked disabled when it has nothing to do.
    if (!action) return Semantique::bouton(libelle, cree<::Opacite>(0.5, std::move(corps)), {}, false);
    return Semantique::bouton(libelle, tape(std::move(corps), action), action);
}
