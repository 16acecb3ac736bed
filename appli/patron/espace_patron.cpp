#include "patron/espace_patron.h"

#include "etat/patron.h"
#include "ui/bouton.h"
#include "ui/page_titre.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

// Until the owner shell comes, its way back to the staff application, so that a member who
// opened the owner space is not stuck there.
PtrElement EspacePatron::construire(Contexte& ctx) const {
    Conteneur* c = &PorteeEtat::de(ctx);
    auto revenir = [c] { c->lancer(c->notifier(patronProvider).fermer()); };
    return cree<Pile>(
        Enfants{pageTitre("Espace patron", texteBientot),
                cree<Positionne>(Bords{.gauche = 0, .droite = 0, .bas = 32},
                                 cree<Centrer>(cree<Bouton>(ChampsBouton{.libelle = "Revenir à l’appli du restaurant",
                                                                         .variante = Variante::secondaire,
                                                                         .onTap = revenir},
                                                            Cle("revenir"))))},
        Alignement::hautGauche(), AjustementPile::etendre);
}
