// Table reservations: the list of one of the next seven days, with the status changes of a
// confirmed reservation, and the form that notes a new one.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <string>

// The large dialog "Réservations"; completes when it closes.
QCoro::Task<> ouvrirReservations(moteur::Contexte& ctx);

// The read of one day's reservations: "/equipe/reservations?date=" + `jour` (YYYY-MM-DD).
std::string cheminReservations(const std::string& jour);
