// The owner's side: the account and its venues, and the owner API under "/patron/<venue>/",
// served to the owner's session token. Each area of owner pages adds its module to
// `modulesPatron` below.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <set>

namespace essai::lieu {

// Each of these areas is tried in the order modulesPatron lists them, so the order decides which
// area answers a path that two could match.
extern const ModulePatron patronSuivi;  // patron_suivi.cpp
extern const ModulePatron patronTables; // patron_tables.cpp
extern const ModulePatron patronOffres;       // patron_offres.cpp
extern const ModulePatron patronClients;      // patron_clients.cpp
extern const ModulePatron patronLienFidelite; // patron_lien_fidelite.cpp
extern const ModulePatron patronFactures;     // patron_factures.cpp
extern const ModulePatron patronEquipe;       // patron_equipe.cpp
// "/patron/groupe": the day of every venue of the account (patron_suivi.cpp).
std::optional<ReponsePatron> groupePatron(const Json& etat, const Json& etablissements, const std::string& maintenant);

namespace {

// Answers no read, so the module `patron` below adds nothing on the read path; owner requests go
// through repondrePatron instead.
std::optional<Json> lirePatron(const Lecture&) {
    return std::nullopt;
}

// Applies no operation: every operation is left to the other modules.
std::optional<Json> appliquerPatron(Operation&) {
    return std::nullopt;
}

// The account's venues, in order: the seeded venue (the owner's own) and the account's others.
Json etablissements(const Json& etat) {
    // The seeded venue is copied and always given mon_role "patron", whatever it stored; the other
    // venues keep their own mon_role. Entries that are not objects are skipped, and when the state
    // holds no "patron" object the list has only the seeded venue.
    Json liste = Json::array();
    Json etab = etat["configuration"]["etablissement"];
    etab["mon_role"] = "patron";
    liste.push_back(etab);
    const Json& patron = etat["patron"];
    if (patron.is_object() && patron.contains("autres_etablissements"))
        for (const Json& autre : patron["autres_etablissements"])
            if (autre.is_object()) liste.push_back(autre);
    return liste;
}

// The areas a manager may not open (the owner's own sections).
const std::set<std::string> kReserveesAuPatron{"equipe",   "validations",          "a-verifier", "journal",
                                               "stock",    "factures-normalisees", "fidelite",   "appareils",
                                               "reglages", "offres",               "clients",    "groupe"};

// The areas of owner pages, each in its own file.
const std::vector<const ModulePatron*>& modulesPatron() {
    // Built once on first call. repondrePatron stops at the first module that replies, so a module
    // earlier in this list wins over a later one for the same path.
    static const std::vector<const ModulePatron*> modules{&patronSuivi,        &patronTables,   &patronOffres,
                                                          &patronClients,      &patronLienFidelite,
                                                          &patronFactures,     &patronEquipe};
    return modules;
}

} // namespace

// A missing key gives an empty string, so callers cannot tell an absent parameter from an empty
// one.
std::string RequetePatron::parametre(const std::string& cle) const {
    const auto it = requete.find(cle);
    return it == requete.end() ? std::string() : it->second;
}

// The error body always carries the two keys "code" and "message".
ReponsePatron erreurPatron(int statut, const std::string& code, const std::string& message) {
    return {statut, Json{{"code", code}, {"message", message}}, false};
}

std::optional<ReponsePatron> repondrePatron(Json& etat, const std::string& methode, const std::string& chemin,
                                            const Json& corps, const std::string& maintenant) {
    // A fixed scheme and host are put in front only so that QUrl can parse the path and query out
    // of `chemin`. Each segment is decoded after the split, so an encoded slash stays inside its
    // segment: "/patron/v-1/tables?x=1" gives ["patron", "v-1", "tables"].
    const QUrl url(QStringLiteral("https://lieu") + QString::fromStdString(chemin));
    std::vector<std::string> segments;
    for (const QString& segment : url.path(QUrl::FullyEncoded).split('/', Qt::SkipEmptyParts))
        segments.push_back(QUrl::fromPercentEncoding(segment.toUtf8()).toStdString());

    const Json& compte = etat["patron"];
    // "/moi" is answered before the "patron" prefix check. Missing account fields come back as
    // empty strings.
    if (methode == "GET" && segments == std::vector<std::string>{"moi"})
        return ReponsePatron{200, Json{{"nom_complet", compte.value("nom_complet", "")},
                                       {"telephone", compte.value("telephone", "")}}};
    // Any path outside "/patron" gives no reply, leaving it to other handlers.
    if (segments.empty() || segments[0] != "patron") return std::nullopt;
    if (methode == "GET" && segments.size() == 2 && segments[1] == "etablissements")
        return ReponsePatron{200, etablissements(etat)};
    if (methode == "GET" && segments.size() == 2 && segments[1] == "groupe")
        return groupePatron(etat, etablissements(etat), maintenant);
    // From here on a venue id and an area are required: "/patron/v-1" alone gets no reply.
    if (segments.size() < 3) return std::nullopt;

    const Json venues = etablissements(etat);
    const Json* venue = parId(venues, segments[1]);
    if (!venue) return erreurPatron(404, "introuvable", "Établissement introuvable.");
    // A venue with no mon_role or an empty one counts as the owner's.
    const std::string role = texte(*venue, "mon_role").empty() ? "patron" : texte(*venue, "mon_role");
    // Any role other than "patron" is refused on the reserved areas, judged by the first segment
    // after the venue id. For example, "/patron/v-1/equipe" with role "gerant" gets 403.
    if (role != "patron" && kReserveesAuPatron.count(segments[2]))
        return erreurPatron(403, "droits_insuffisants", "Cette page est réservée au patron.");

    // The request carries the segments after the venue id. When the query repeats a key, the last
    // value wins.
    RequetePatron r{etat, methode, segments[1], {segments.begin() + 2, segments.end()}, {}, corps, role, maintenant};
    for (const auto& [cle, valeur] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        r.requete[cle.toStdString()] = valeur.toStdString();
    // The first module that replies answers. When none does, the path is left unanswered.
    for (const ModulePatron* module : modulesPatron())
        if (auto reponse = module->traiter(r)) return reponse;
    return std::nullopt;
}

const Module patron{lirePatron, appliquerPatron};

} // namespace essai::lieu
