// How a ticket's bytes reach one printer: the interface of the transports, the failure that carries
// the French sentence to show, and the transport that picks one by the printer's connection.
#pragma once

#include "noyau/impression/imprimante.h"
#include "noyau/impression/texte_ticket.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace impression {

struct Ticket;

// A printing failure the staff can act on; `what()` is the message to show, as it stands.
class ErreurImpression : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string message() const { return what(); }
};

// A printer found by a search: the name to show and what goes into the printer's "adresse".
struct AppareilImprimante {
    std::string nom;
    std::string adresse;
    bool operator==(const AppareilImprimante&) const = default;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Completes once the bytes have been handed over; fails with ErreurImpression.
    virtual QCoro::Task<> envoyer(Imprimante imprimante, Octets octets) = 0;
};

// A transport that can also list the printers it reaches.
class TransportChercheur : public Transport {
public:
    virtual QCoro::Task<std::vector<AppareilImprimante>> chercher(Liaison liaison) = 0;
};

// Encodes the ticket for the printer's own width and accent setting, then sends it.
QCoro::Task<> imprimerSur(Transport& transport, Imprimante imprimante, const Ticket& ticket);

// Network printers over TCP, Bluetooth and USB printers through the platform channel, Windows
// printers through the print spooler. Not copied; lives as long as the application.
class TransportParLiaison final : public TransportChercheur {
public:
    // The three transports of the platform, with their usual time limits.
    TransportParLiaison();
    TransportParLiaison(std::unique_ptr<Transport> reseau, std::unique_ptr<TransportChercheur> branchement,
                        std::unique_ptr<TransportChercheur> spouleur);
    ~TransportParLiaison() override;

    QCoro::Task<> envoyer(Imprimante imprimante, Octets octets) override;
    // Network printers are typed in by address: their search answers an empty list at once.
    QCoro::Task<std::vector<AppareilImprimante>> chercher(Liaison liaison) override;

private:
    Transport& pour(Liaison liaison);

    std::unique_ptr<Transport> m_reseau;
    std::unique_ptr<TransportChercheur> m_branchement;
    std::unique_ptr<TransportChercheur> m_spouleur;
};

// The connections that the set-up screen offers, in order.
std::vector<Liaison> liaisonsProposees();

} // namespace impression
