/*
 * Picks and wraps the working screen of a ready device. The consumer rebuilds it whenever the
 * watched application state changes, and it is an empty box while that state is not ready.
 */
#include "ecrans/ecran_service.h"

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/cuisine/ecran_cuisine.h"
#include "ecrans/ecran_leger.h"
#include "ecrans/modules/messages.h"
#include "ecrans/serveur/ecran_serveur.h"
#include "etat/appli_notifier.h"
#include "etat/impression_automatique.h"

#include "moteur/elements/disposition.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

// The order of the checks decides the screen: a station shows the kitchen, and a register device
// gets the station register before the venue or light mode are looked at. Any other device in a
// shop venue gets the shop register even in light mode.
PtrElement EcranService::ecranDeTravail(const Pret& pret) {
    const TypeAppareil type = pret.appareil.type();
    if (estPoste(type)) return cree<EcranCuisine>(false);
    if (type == TypeAppareil::caisse) return cree<EcranCaisse>(false, VueCaisse::additions);
    if (pret.configuration.boutique()) return cree<EcranCaisse>(true, VueCaisse::additions);
    if (pret.leger) return cree<EcranLeger>(OngletLeger::salle);
    return cree<EcranServeur>();
}

PtrElement EcranService::construire(Contexte&) const {
    return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
        const Pret* pret = pretDe(s.surveiller(appliProvider));
        if (!pret) return cree<BoiteTaillee>(std::nullopt, std::nullopt);
        // Automatic kitchen printing and the customer-message alert live exactly as long as the
        // working screen.
        return cree<ImpressionAutomatique>(cree<AlerteMessages>(ecranDeTravail(*pret)));
    });
}
