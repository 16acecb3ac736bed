// The room: zones and tables, table sessions, waiter calls and the alerts of "/salle".
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace essai::lieu {
namespace {

bool ouverte(const Json& session) {
    const std::string etat = texte(session, "etat");
    return etat == "ouverte" || etat == "addition_demandee";
}

// The open session of a table, or nullptr.
const Json* sessionDeTable(const Json& etat, const std::string& table) {
    for (const Json& session : etat["sessions"])
        if (texte(session, "table") == table && ouverte(session)) return &session;
    return nullptr;
}

const Json* tableParId(const Json& etat, const std::string& id) {
    for (const Json& zone : etat["salle"]["zones"])
        if (const Json* table = parId(zone["tables"], id)) return table;
    return nullptr;
}

std::string nomDeSession(const Json& etat, const std::string& session) {
    const Json* s = parId(etat["sessions"], session);
    const Json* table = s ? tableParId(etat, texte(*s, "table")) : nullptr;
    return table ? texte(*table, "nom_affiche") : std::string();
}

bool appelOuvert(const Json& etat, const std::string& session, const char* type) {
    for (const Json& appel : etat["appels"])
        if (texte(appel, "session") == session && texte(appel, "type") == type && !appel.value("traite", false))
            return true;
    return false;
}

// The display state of an occupied table, most urgent first.
std::string couleur(const Json& etat, const Json& session) {
    const std::string id = texte(session, "id");
    if (appelOuvert(etat, id, "appel")) return "appel";
    if (appelOuvert(etat, id, "addition") || texte(session, "etat") == "addition_demandee") return "addition";
    for (const Json& commande : etat["commandes"]) {
        if (texte(commande, "session") != id) continue;
        if (texte(commande, "statut") == "a_valider") return "nouvelle_commande";
        for (const Json& ligne : commande["lignes"])
            if (texte(ligne, "statut") == "prete") return "nouvelle_commande";
    }
    return "occupee";
}

Json alertes(const Json& etat) {
    Json liste = Json::array();
    for (const Json& appel : etat["appels"]) {
        if (appel.value("traite", false)) continue;
        const std::string session = texte(appel, "session");
        liste.push_back({{"type", texte(appel, "type")},
                         {"table", nomDeSession(etat, session)},
                         {"session", session},
                         {"cree_le", texte(appel, "cree_le")},
                         {"appel", texte(appel, "id")}});
    }
    for (const Json& commande : etat["commandes"]) {
        const std::string session = texte(commande, "session");
        if (texte(commande, "statut") == "a_valider")
            liste.push_back({{"type", "a_valider"},
                             {"table", nomDeSession(etat, session)},
                             {"session", session},
                             {"cree_le", texte(commande, "cree_le")},
                             {"commande", texte(commande, "id")}});
        if (texte(commande, "type") == "emporter" && texte(commande, "statut") == "prete")
            liste.push_back({{"type", "emporter_pret"},
                             {"table", texte(commande, "numero")},
                             {"cree_le", texte(commande, "cree_le")},
                             {"commande", texte(commande, "id")}});
        for (const Json& ligne : commande["lignes"])
            if (ligne.value("signalee_epuisee", false) && !ligne.value("epuisee_confirmee", false))
                liste.push_back({{"type", "plat_epuise"},
                                 {"table", nomDeSession(etat, session)},
                                 {"session", session},
                                 {"plat", texte(ligne, "nom_plat")},
                                 {"cree_le", texte(commande, "cree_le")},
                                 {"ligne", texte(ligne, "id")}});
    }
    return liste;
}

Json lireSalle(const Json& etat) {
    Json zones = Json::array();
    for (const Json& zone : etat["salle"]["zones"]) {
        Json z = zone;
        for (Json& table : z["tables"]) {
            const Json* session = sessionDeTable(etat, texte(table, "id"));
            if (!session) {
                table["couleur"] = "libre";
                continue;
            }
            table["couleur"] = couleur(etat, *session);
            table["session"] = texte(*session, "id");
            table["reste_a_payer"] = resteSession(etat, texte(*session, "id"));
            table["depuis"] = texte(*session, "ouverte_le");
        }
        zones.push_back(std::move(z));
    }
    return Json{{"zones", std::move(zones)}, {"alertes", alertes(etat)}};
}

// GET /sessions/<id>/detail: the session, its table, its lines and what is left to pay.
std::optional<Json> lireDetail(const Json& etat, const std::string& id) {
    const Json* session = parId(etat["sessions"], id);
    if (!session) return std::nullopt;
    Json detail = *session;
    detail["table_nom"] = nomDeSession(etat, id);
    detail["lignes"] = lignesDeSession(etat, id);
    detail["total"] = totalSession(etat, id);
    detail["reste_a_payer"] = resteSession(etat, id);
    return detail;
}

std::optional<Json> lire(const Lecture& l) {
    if (l.segments == std::vector<std::string>{"salle"}) return lireSalle(l.etat);
    if (l.segments.size() == 3 && l.segments[0] == "sessions" && l.segments[2] == "detail") {
        if (auto detail = lireDetail(l.etat, l.segments[1])) return detail;
        return Json(); // an unknown session reads as nothing
    }
    return std::nullopt;
}

Json ouvrir(Operation& op) {
    const std::string id = texte(op.donnees, "session");
    const std::string table = texte(op.donnees, "table");
    if (id.empty() || table.empty()) return refusee("donnees_invalides", "Données invalides.");
    if (!tableParId(op.etat, table))
        return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
    if (parId(op.etat["sessions"], id) || sessionDeTable(op.etat, table))
        return refusee("etat_invalide", "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.");
    op.etat["sessions"].push_back({{"id", id},
                                   {"table", table},
                                   {"etat", "ouverte"},
                                   {"ouverte_le", op.maintenant},
                                   {"ouverte_par", op.enveloppe.value("auteur", Json())}});
    return acceptee();
}

Json demanderAddition(Operation& op) {
    Json* session = parId(op.etat["sessions"], texte(op.donnees, "session"));
    if (!session) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
    if (!ouverte(*session))
        return refusee("etat_invalide", "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.");
    (*session)["etat"] = "addition_demandee";
    Json& compteur = op.etat["compteurs"]["appel"];
    compteur = compteur.get<long long>() + 1;
    op.etat["appels"].push_back({{"id", "a-" + std::to_string(compteur.get<long long>())},
                                 {"type", "addition"},
                                 {"session", texte(*session, "id")},
                                 {"cree_le", op.maintenant}});
    return acceptee();
}

std::optional<Json> appliquer(Operation& op) {
    if (op.type == "session.ouvrir") return ouvrir(op);
    if (op.type == "session.demander_addition") return demanderAddition(op);
    return std::nullopt;
}

} // namespace

Json lignesDeSession(const Json& etat, const std::string& session) {
    Json lignes = Json::array();
    for (const Json& commande : etat["commandes"])
        if (texte(commande, "session") == session)
            for (const Json& ligne : commande["lignes"])
                lignes.push_back(ligne);
    return lignes;
}

long long totalSession(const Json& etat, const std::string& session) {
    long long total = 0;
    for (const Json& ligne : lignesDeSession(etat, session))
        if (texte(ligne, "statut") != "annulee" && texte(ligne, "statut") != "epuisee")
            total += entier(ligne, "montant") - entier(ligne, "remise");
    return total;
}

long long resteSession(const Json& etat, const std::string& session) {
    long long paye = 0;
    for (const Json& paiement : etat["paiements"])
        if (texte(paiement, "session") == session) paye += entier(paiement, "montant");
    return std::max(0LL, totalSession(etat, session) - paye);
}

void fermerSession(Json& etat, const std::string& session, const std::string& maintenant) {
    Json* s = parId(etat["sessions"], session);
    if (!s) return;
    (*s)["etat"] = "fermee";
    (*s)["fermee_le"] = maintenant;
    for (Json& appel : etat["appels"])
        if (texte(appel, "session") == session) appel["traite"] = true;
}

const Module salle{lire, appliquer};

} // namespace essai::lieu
