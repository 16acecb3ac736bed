#include "patron/espace_patron.h"

#include "ecrans/commun/occupation.h"
#include "ecrans/page_provisoire.h"
#include "etat/patron.h"
#include "ui/bouton.h"

#include "moteur/navigation/portee_etat.h"

using namespace moteur;

PtrElement EspacePatron::construire(Contexte&) const {
    // The way back to the staff application, as the owner shell will offer it.
    auto revenir = cree<AvecOccupation>([](Contexte& ctx, Occupation& occupation) -> PtrElement {
        Conteneur* c = &PorteeEtat::de(ctx);
        std::function<void()> action;
        if (!occupation.active())
            action = occupation.sur([c] { return c->notifier(patronProvider).fermer(); });
        return cree<Bouton>(ChampsBouton{.libelle = "Revenir à l’appli du restaurant",
                                         .variante = Variante::secondaire,
                                         .onTap = std::move(action)},
                            Cle("revenir"));
    });
    return pageProvisoire("Espace patron", std::move(revenir));
}
