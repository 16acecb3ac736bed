/*
 * Prints a bill on the cash-register printers through the Impression service. imprimerAddition
 * reads the app state, server API, printing service and venue from the container at once, then
 * hands them by value to imprimerDetail, which fetches the order's detail when the caller gave
 * none, builds the ticket and prints it. When the app is not ready, an already finished task is
 * returned.
 */
#include "ecrans/imprimantes/imprimer_addition.h"

#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/impression.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/impression/ticket_addition.h"
#include "noyau/textes.h"

#include <stdexcept>

namespace {

QCoro::Task<> imprimerDetail(Annonces annonces, std::shared_ptr<Api> api, std::shared_ptr<const Impression> service,
                             Json etablissement, std::optional<Json> detail, std::string libelle,
                             std::optional<std::string> commande) {
    // Reads from the server only when no detail was given but an order id was; with neither,
    // nothing prints.
    if (!detail && commande) {
        try {
            detail = co_await api->lire(impression::cheminDetail(*commande));
        } catch (const ErreurApi& erreur) {
            annonces.erreur(impression::messageDetailIllisible(erreur));
            co_return;
        } catch (const std::invalid_argument&) {
            // An order id that cannot name a path segment: nothing is asked of the server.
            annonces.erreur(textes::erreurInconnue);
            co_return;
        }
    }
    // Reached without a detail only when no order id was given either.
    if (!detail) co_return;
    const impression::Ticket ticket = impression::ticketDuDetail(*detail, etablissement, libelle);
    // The service shows its own success or failure toasts.
    co_await service->imprimer(ticket, "Addition envoyée à l’imprimante.");
}

} // namespace

QCoro::Task<> imprimerAddition(moteur::Conteneur& conteneur, std::optional<Json> detail, std::string libelle,
                               std::optional<std::string> commande) {
    const Pret* pret = pretDe(conteneur.lire(appliProvider));
    // Returns a task that completes at once, so callers can always await the result.
    if (!pret) return []() -> QCoro::Task<> { co_return; }();
    return imprimerDetail(annoncesDe(conteneur), conteneur.lire(apiProvider), conteneur.lire(impressionProvider),
                          pret->configuration.etablissement(), std::move(detail), std::move(libelle),
                          std::move(commande));
}
