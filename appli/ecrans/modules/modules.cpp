#include "ecrans/modules/modules.h"

int64_t messagesALire(const std::optional<std::vector<Json>>& conversations) {
    int64_t n = 0;
    if (!conversations) return n;
    for (const Json& c : *conversations) {
        if (!c.is_object()) continue;
        const auto it = c.find("a_lire");
        if (it != c.end() && it->is_number_integer()) n += it->get<int64_t>();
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
