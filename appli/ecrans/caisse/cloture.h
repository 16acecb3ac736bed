// The blind closing of the cashier's own register: the cash counted by denomination (the expected
// amount is never shown), the gap the server finds, its explanation, and the closing receipt.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <string>

// The count sent for the counts per row ("b500", "p500"…): one entry per denomination, the rows of
// one value added, zeros left out.
Json comptage(const std::map<std::string, int64_t>& comptes);

// Opens the closing; at the explanation step when `statut` is "ecart_a_expliquer". Answers true
// when the cashier left through "Terminer".
QCoro::Task<bool> ouvrirCloture(moteur::Contexte& ctx, std::string caisse, std::optional<std::string> statut);
