// The owner's side: the account and its venues, read with the owner's session token.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

namespace essai::lieu {
namespace {

std::optional<Json> lire(const Lecture& l) {
    if (l.typeAppareil != "patron") return std::nullopt;
    const Json& patron = l.etat["patron"];
    if (l.segments == std::vector<std::string>{"moi"})
        return Json{{"nom_complet", patron["nom_complet"]}, {"telephone", patron["telephone"]}};
    if (l.segments == std::vector<std::string>{"patron", "etablissements"}) {
        Json etab = l.etat["configuration"]["etablissement"];
        etab["mon_role"] = "patron";
        return Json::array({etab});
    }
    return std::nullopt;
}

std::optional<Json> appliquer(Operation&) {
    return std::nullopt;
}

} // namespace

const Module patron{lire, appliquer};

} // namespace essai::lieu
