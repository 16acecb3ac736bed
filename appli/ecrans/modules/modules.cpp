#include "ecrans/modules/modules.h"

#include "noyau/lecture.h"

#include <cstdint>

int64_t messagesALire(const std::optional<std::vector<Json>>& conversations) {
    int64_t n = 0;
    if (!conversations) return n;
    for (const Json& c : *conversations) {
        const int64_t aLire = lecture::entier(c, "a_lire").value_or(0);
        // A count the server cannot mean (negative, or past what any venue holds) adds nothing.
        if (aLire > 0 && aLire <= INT32_MAX) n += aLire;
    }
    return n;
}

// The modules' screens come later; until then their openers show nothing and complete at once.
QCoro::Task<> ouvrirPointage(moteur::Contexte&) {
    co_return;
}
QCoro::Task<> ouvrirReservations(moteur::Contexte&) {
    co_return;
}
QCoro::Task<> ouvrirMessages(moteur::Contexte&) {
    co_return;
}
QCoro::Task<> ouvrirLivraisons(moteur::Contexte&) {
    co_return;
}
QCoro::Task<> ouvrirReception(moteur::Contexte&) {
    co_return;
}
QCoro::Task<> ouvrirStock(moteur::Contexte&) {
    co_return;
}
