// The staff modules: the customers' conversations of takeaway orders for now; reservations,
// deliveries, time clock and stock come with their screens.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

namespace essai::lieu {
namespace {

std::optional<Json> lire(const Lecture& l) {
    if (l.segments == std::vector<std::string>{"equipe", "conversations"}) return l.etat["conversations"];
    return std::nullopt;
}

std::optional<Json> appliquer(Operation&) {
    return std::nullopt;
}

} // namespace

void messageClient(Json& etat, const std::string& message, const std::string& maintenant) {
    Json& conversations = etat["conversations"];
    if (conversations.empty())
        conversations.push_back({{"commande", "c-demo-emporter"},
                                 {"reference", "E-DEMO"},
                                 {"prenom_client", "Sènan"},
                                 {"messages", Json::array()},
                                 {"a_lire", 0},
                                 {"discussion", true}});
    Json& fil = conversations.back();
    fil["messages"].push_back({{"de", "client"}, {"texte", message}, {"envoye_le", maintenant}});
    fil["a_lire"] = entier(fil, "a_lire") + 1;
}

const Module modules{lire, appliquer};

} // namespace essai::lieu
