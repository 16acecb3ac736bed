// The printing service of the device: a ticket on every cash-register printer (with its own
// toasts), a ticket on one given printer, the cash drawer; and the providers that tell screens
// whether printing is offered and whether a printer serves a usage.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "moteur/etat/ref.h"
#include "noyau/impression/imprimante.h"
#include "noyau/impression/ticket.h"
#include "noyau/impression/transport.h"
#include "noyau/json.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Stateless: the printer list and the transport are read afresh at every call.
class Impression {
public:
    explicit Impression(moteur::Ref ref) : m_ref(std::move(ref)) {}

    // The printers whose usages include `caisse`, in list order; fails when the list cannot load.
    QCoro::Task<std::vector<impression::Imprimante>> pour() const;

    // On every printer of `pour()`, one after the other; each failure is an error toast, the
    // success text a success toast once one printed. Gives whether one printed. Never fails for
    // a printer that does not answer.
    QCoro::Task<bool> imprimer(impression::Ticket ticket, std::string succes) const;

    // Nothing on success, else the message to show; no toast.
    QCoro::Task<std::optional<std::string>> surImprimante(impression::Imprimante imprimante,
                                                          impression::Ticket ticket) const;

    // Kicks the drawer of every cash-register printer that has one. Never fails: a printer that
    // does not answer, and a printer list that cannot be loaded, are each one error toast.
    QCoro::Task<> ouvrirTiroir() const;

private:
    moteur::Ref m_ref;
};

// Whether an operation of this type with these data moves cash in the drawer.
bool toucheLesEspeces(const std::string& type, const Json& donnees);

inline const moteur::Fournisseur<std::shared_ptr<const Impression>> impressionProvider(
    [](moteur::Ref ref) { return std::make_shared<const Impression>(std::move(ref)); });

// Printing is offered on this device: always.
inline const moteur::Fournisseur<bool> impressionProposeeProvider([](moteur::Ref) { return true; });

// Printing is offered and a printer of the current list (none while it loads) serves the usage.
extern const moteur::Famille<impression::Usage, bool> peutImprimerProvider;

// The transport of every print and drawer kick: the one that picks by the printer's connection.
class TransportNotifier : public moteur::Notifier<std::shared_ptr<impression::TransportChercheur>> {
public:
    std::shared_ptr<impression::TransportChercheur> construire() override;
};
inline const moteur::FournisseurNotifier<TransportNotifier> transportProvider;

// The printers a connection reaches, for the set-up screen (an empty list for network printers).
using ChercheImprimantes =
    std::function<QCoro::Task<std::vector<impression::AppareilImprimante>>(impression::Liaison)>;
extern const moteur::Fournisseur<ChercheImprimantes> chercheImprimantesProvider;

// The connections the set-up screen offers, in order.
inline const moteur::Fournisseur<std::vector<impression::Liaison>> liaisonsProvider(
    [](moteur::Ref) { return impression::liaisonsProposees(); });
