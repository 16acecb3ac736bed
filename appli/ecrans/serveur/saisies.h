// What a dish needs before it goes into an order: its options, within the limits of each option
// group; its weight, for a dish sold by weight; its price, for a dish priced piece by piece. Each is
// a small stacked dialog that closes with its value, or with nothing when it is dismissed.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The price of a weight at a price per kilogram, to the nearest 5 F, halves upwards:
// (prix × grammes + 2500) ÷ 5000 × 5, in 128 bits; nothing when it leaves the 64-bit range.
std::optional<int64_t> prixAuPoids(int64_t prixKilo, int64_t grammes);

// The options chosen so far, group by group in the order in which each group was first touched.
class ChoixOptions {
public:
    // Taps an option of `groupe` whose maximum is `maximum` (below 1 counts as 1): a chosen option
    // leaves; with a maximum of 1 it replaces the group's choice; else it is appended and the oldest
    // choices drop out beyond the maximum.
    void toucher(const std::string& groupe, int64_t maximum, const std::string& option);
    bool choisie(const std::string& groupe, const std::string& option) const;
    // Every group of the dish holds at least its "choix_min".
    bool complet(const Json& groupes) const;
    // The chosen ids, group after group, each group in its own order.
    std::vector<std::string> ids() const;

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> m_groupes;
};

// The "choix_max" of a group: 1 when absent or below 1.
int64_t choixMax(const Json& groupe);

// Opens the option dialog of a dish's "groupes_options"; gives the chosen option ids.
QCoro::Task<std::optional<std::vector<std::string>>> choisirOptions(moteur::Contexte& ctx, std::string titre,
                                                                    std::string description, Json groupes);
// Opens the weight dialog; gives a weight in grams, at least 1.
QCoro::Task<std::optional<int64_t>> saisirPoids(moteur::Contexte& ctx, std::string titre, std::string description,
                                                int64_t prixKilo);
// Opens the price dialog of a dish whose indicated price is `prix` (0 for none); gives at least 1 F.
QCoro::Task<std::optional<int64_t>> saisirPrix(moteur::Contexte& ctx, std::string titre, std::string description,
                                               int64_t prix);
