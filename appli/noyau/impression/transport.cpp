/*
 * Routes a ticket's bytes to the transport that matches the printer's connection. imprimerSur
 * encodes a Ticket for one printer and hands it to any Transport. TransportParLiaison owns three
 * transports, one for the network, one for Bluetooth and USB, and one for the Windows spooler, and
 * forwards each call by the printer's Liaison. Searches go the same way, except network searches,
 * which finish at once with no printer.
 */
#include "noyau/impression/transport.h"

#include "noyau/impression/branchement_android.h"
#include "noyau/impression/spouleur_windows.h"
#include "noyau/impression/ticket.h"
#include "noyau/impression/transport_reseau.h"

namespace impression {

QCoro::Task<> imprimerSur(Transport& transport, Imprimante imprimante, const Ticket& ticket) {
    // The bytes are computed from the printer's width and accent flag before `imprimante` is moved
    // into `envoyer` on the next line.
    Octets octets = ticket.enOctets(imprimante.colonnes, imprimante.sansAccents);
    return transport.envoyer(std::move(imprimante), std::move(octets));
}

// Delegates to the injecting constructor, which lets other code pass substitute transports instead
// of the platform ones.
TransportParLiaison::TransportParLiaison()
    : TransportParLiaison(std::make_unique<TransportReseau>(), std::make_unique<BranchementAndroid>(),
                          std::make_unique<SpouleurWindows>()) {}

TransportParLiaison::TransportParLiaison(std::unique_ptr<Transport> reseau,
                                         std::unique_ptr<TransportChercheur> branchement,
                                         std::unique_ptr<TransportChercheur> spouleur)
    : m_reseau(std::move(reseau)), m_branchement(std::move(branchement)), m_spouleur(std::move(spouleur)) {}

TransportParLiaison::~TransportParLiaison() = default;

Transport& TransportParLiaison::pour(Liaison liaison) {
    // Bluetooth and USB share one transport. Reseau, and any value not listed, leaves the switch
    // and falls through to the network transport below.
    switch (liaison) {
    case Liaison::bluetooth:
    case Liaison::usb:
        return *m_branchement;
    case Liaison::windows:
        return *m_spouleur;
    case Liaison::reseau:
        break;
    }
    return *m_reseau;
}

QCoro::Task<> TransportParLiaison::envoyer(Imprimante imprimante, Octets octets) {
    Transport& transport = pour(imprimante.liaison);
    return transport.envoyer(std::move(imprimante), std::move(octets));
}

QCoro::Task<std::vector<AppareilImprimante>> TransportParLiaison::chercher(Liaison liaison) {
    switch (liaison) {
    case Liaison::bluetooth:
    case Liaison::usb:
        return m_branchement->chercher(liaison);
    case Liaison::windows:
        return m_spouleur->chercher(liaison);
    case Liaison::reseau:
        break;
    }
    // A function returning a Task must still hand back a coroutine. This lambda, called at once,
    // gives an already finished empty list.
    return []() -> QCoro::Task<std::vector<AppareilImprimante>> {
        co_return std::vector<AppareilImprimante>{};
    }();
}

std::vector<Liaison> liaisonsProposees() {
    // Bluetooth and USB are routed by `pour` and `chercher` but are not part of this list.
    return {Liaison::reseau, Liaison::windows};
}

} // namespace impression
