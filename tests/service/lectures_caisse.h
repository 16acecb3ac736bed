// What the register shows, set against what the shift recorded of its own actions: its totals as
// "/equipe/ma-caisse" and a closing's answer give them, the tabs of "/ardoises" and a table's bill
// as "/sessions/<id>/detail" reads it. Each function gives the differences, in words; none: it agrees.
#pragma once

#include "noyau/json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace service {

// One register, from the actions the shift recorded as done on it.
struct TotauxCaisse {
    long long fond = 0, depenses = 0, aCredit = 0, encaissements = 0;
    std::map<std::string, long long> mobileMoney; // per operator
    std::optional<long long> especesComptees;      // at a closing: the cash the blind count gave
};

std::vector<std::string> ecartsCaisse(const TotauxCaisse& attendu, const Json& lue);

// Tabs by id: the balance each should show. Tabs the read holds and the shift did not open are not
// its concern.
std::vector<std::string> ecartsArdoises(const std::map<std::string, long long>& soldes, const Json& lue);

// A table's bill once the shift paid it: nothing left to pay, nothing paid beyond what was due, and
// what was paid is the sum of the payments the register recorded.
std::vector<std::string> ecartsAddition(long long paye, const Json& lue);

} // namespace service
