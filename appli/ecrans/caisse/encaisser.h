// The payment dialog: one `Cible` (a table session, a takeaway order or a counter sale) paid in
// full, in equal parts, per dish or by a free amount, in cash, by mobile money or on a tab, each
// payment recorded as one signed operation.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the payment dialog charges. A bill is identified by its session id, else its order id.
struct Cible {
    std::optional<std::string> session;
    std::optional<std::string> commande; // used when there is no session
    std::string libelle;                 // shown after "Encaisser · "
    int64_t resteAPayer = 0;
    std::vector<Json> lignes; // the bill's lines ("id", "payee", "montant", "remise", "statut"…)

    std::string cle() const { return session ? *session : commande.value_or(""); }
};

// `total` in `n` amounts (n ≥ 1): equal multiples of 5 F, the first taking the remainder.
std::vector<int64_t> partsEgales(int64_t total, int n);

// What a line leaves to pay: "montant" less "remise" (absent counting 0); nothing when the
// difference leaves the 64-bit range.
std::optional<int64_t> netLigne(const Json& ligne);
// The lines that can still be paid by dish, in order: not paid, not cancelled, sold out or
// refused, and with a net above 0.
std::vector<Json> lignesPayables(const std::vector<Json>& lignes);


// Whether a phone number gives enough digits for loyalty points (more than 7 once the rest is removed).
bool numeroPointsDonne(const std::string& telephone);

// Opens the payment dialog; answers whether any payment was recorded while it was open. A second
// call while one dialog is open answers false at once.
QCoro::Task<bool> ouvrirEncaisser(moteur::Contexte& ctx, std::string caisse, Cible cible);
