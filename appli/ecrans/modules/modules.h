// The staff modules the member menu opens (time clock, reservations, customer messages, deliveries,
// goods reception, stock), whether they are offered on this device, and the count of unread
// customer messages. Each opener shows its module as a stacked dialog and completes when it closes.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/element.h"
#include "moteur/etat/fournisseurs.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <vector>

// The staff modules are offered on this device (always).
inline const moteur::Fournisseur<bool> modulesProposesProvider([](moteur::Ref) { return true; });

// Unread customer messages: the sum of the conversations' "a_lire" (a whole real such as 2.0 counts;
// absent, null, not a whole number, negative or past 2^31 − 1 counts 0); no list counts as empty.
int64_t messagesALire(const std::optional<std::vector<Json>>& conversations);

QCoro::Task<> ouvrirPointage(moteur::Contexte& ctx);
QCoro::Task<> ouvrirReservations(moteur::Contexte& ctx);
QCoro::Task<> ouvrirMessages(moteur::Contexte& ctx);
QCoro::Task<> ouvrirLivraisons(moteur::Contexte& ctx);
QCoro::Task<> ouvrirReception(moteur::Contexte& ctx);
QCoro::Task<> ouvrirStock(moteur::Contexte& ctx);
