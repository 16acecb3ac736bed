#include "patron/connexion_patron.h"

#include "ui/bouton.h"
#include "ui/page_titre.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"

using namespace moteur;

PtrElement ConnexionPatron::construire(Contexte&) const {
    return cree<Pile>(
        Enfants{pageTitre("Espace patron : connexion", texteBientot),
                cree<Positionne>(Bords{.gauche = 0, .droite = 0, .bas = 32},
                                 cree<Centrer>(cree<Bouton>(ChampsBouton{.libelle = "Revenir à l’appli du restaurant",
                                                                         .variante = Variante::secondaire,
                                                                         .onTap = revenir})))},
        Alignement::hautGauche(), AjustementPile::etendre);
}
