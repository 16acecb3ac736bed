/*
 * Builds the loading screen as a stateless element: a box decorated in the ink colour, with the
 * title text in yellow at size 24 centred inside it.
 */
#include "ecrans/ecran_chargement.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"
#include "theme/jetons.h"

using namespace moteur;

PtrElement EcranChargement::construire(Contexte&) const {
    return std::make_shared<BoiteDecoree>(
        DecorationBoite{.couleur = Couleur(Couleurs::encre.rgba())},
        std::make_shared<Centrer>(std::make_shared<TexteSimple>(
            "Brasto", jetons::texte(jetons::t24, {.couleur = Couleurs::jaune, .titre = true}))));
}
