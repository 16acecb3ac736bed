// What the end-to-end tests of one headless device send it and wait for: a command answered, and an
// order at the counter as a member taps it.
#pragma once

#include "commun/attendre.h"
#include "noyau/json.h"
#include "service/appareil_pilote.h"

#include <optional>
#include <string>
#include <utility>

namespace service {

// Sends one command and runs the event loop until its answer, a minute at most.
inline Json demander(AppareilPilote& appareil, Json commande) {
    std::optional<Json> reponse;
    appareil.envoyer(std::move(commande), [&reponse](const Json& r) { reponse = r; });
    if (!essai::attendreQue([&reponse] { return reponse.has_value(); }, 60000))
        return Json{{"erreur", "sans réponse du pilote"}};
    return *reponse;
}

// One beer ordered at the counter under the order id `id` (the action's key too).
inline Json commandeAuComptoir(const std::string& id) {
    const Json ligne{
        {"id", id + "-l1"}, {"plat", "p-biere"}, {"quantite", 1}, {"options", Json::array()}, {"note", ""}};
    return Json{
        {"faire", "executer"},
        {"type", "commande.envoyer"},
        {"action", id},
        {"donnees",
         {{"commande", id}, {"type", "comptoir"}, {"lignes", Json::array({ligne})}, {"note_cuisine", ""}}}};
}

} // namespace service
