#include "ecrans/modules/reservations.h"

std::string cheminReservations(const std::string& jour) {
    return "/equipe/reservations?date=" + jour;
}

QCoro::Task<> ouvrirReservations(moteur::Contexte&) {
    co_return;
}
