// The team: members as the sign-in screen lists them (codes and rights stay with the venue).
#include "serveur/module.h"

#include <nlohmann/json.hpp>

namespace essai::lieu {
namespace {

std::optional<Json> lireEquipe(const Lecture& l) {
    if (l.segments != std::vector<std::string>{"equipe", "membres"}) return std::nullopt;
    Json liste = Json::array();
    for (const Json& membre : l.etat["equipe"]["membres"])
        if (membre.value("actif", Json(true)) != Json(false)) liste.push_back(membrePublic(membre));
    return liste;
}

std::optional<Json> appliquerEquipe(Operation&) {
    return std::nullopt;
}

} // namespace

Json membrePublic(const Json& membre) {
    Json vu = membre;
    vu.erase("pin");
    vu.erase("droits");
    vu.erase("salaire_mensuel");
    return vu;
}

const Module equipe{lireEquipe, appliquerEquipe};

} // namespace essai::lieu
