// The owner's team on the venue's one team: members added, changed, deactivated and reactivated
// (the staff devices list them and check their codes at sign-in); the requests the staff send to
// the owner when no manager is on site, and the owner's decision, which applies the operation;
// the week's shifts, a day's time records (the time clock's and the owner's corrections) and the
// month's summary per member with its CSV.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <algorithm>

namespace essai::lieu {
namespace {

using SegmentsPatronEquipe = std::vector<std::string>;

// Returns the team's member list by reference, first creating it, or replacing any value that is
// not an array with an empty one, so callers can iterate and push_back without checks. The state
// is changed even when the caller only reads.
Json& membres(Json& etat) {
    Json& m = etat["equipe"]["membres"];
    if (!m.is_array()) m = Json::array();
    return m;
}

// Accepts only a JSON string of exactly four ASCII digits: "0042" passes, while "42", "12a4" and
// the number 1234 are refused.
bool estCode(const Json& pin) {
    if (!pin.is_string()) return false;
    const std::string s = pin.get<std::string>();
    return s.size() == 4 && s.find_first_not_of("0123456789") == std::string::npos;
}

// A member as the owner reads it: never its code, only whether it has one.
Json vueMembre(const Json& m) {
    // Works on a copy, so the stored member keeps its code and gets no defaults. pin_defini is
    // read from the original before the code is erased. actif and droits are filled in only in
    // this view.
    Json v = m;
    v["pin_defini"] = !texte(m, "pin").empty();
    v.erase("pin");
    if (!v.contains("actif")) v["actif"] = true;
    if (!v.contains("droits")) v["droits"] = Json::object();
    return v;
}

// Removes surrounding whitespace from the text that texte gives for the key, using QString, so "
// Awa " becomes "Awa".
std::string trimmed(const Json& corps, const char* cle) {
    return QString::fromStdString(texte(corps, cle)).trimmed().toStdString();
}

// Copies the fields of a member body over `m`; a refusal when one is wrong.
std::optional<ReponsePatron> poserChamps(Json& m, const Json& corps, bool nouveau) {
    // A new member must have a non-blank name even when the key is absent. A change checks the
    // name only when the body carries it.
    if (corps.contains("nom_affiche") || nouveau) {
        const std::string nom = trimmed(corps, "nom_affiche");
        if (nom.empty()) return erreurPatron(422, "nom_requis", "Donnez le nom affiché.");
        m["nom_affiche"] = nom;
    }
    // The code is required on creation and checked on a change only when sent. The validated
    // string is stored as sent, and vueMembre is what keeps it out of replies.
    if (corps.contains("pin") || nouveau) {
        if (!estCode(corps.value("pin", Json()))) return erreurPatron(422, "pin_invalide", "Le code doit avoir 4 chiffres.");
        m["pin"] = corps["pin"];
    }
    // A role that is sent must be non-empty. A new member without one gets "serveur".
    if (corps.contains("role")) {
        if (texte(corps, "role").empty()) return erreurPatron(422, "role_invalide", "Choisissez un rôle.");
        m["role"] = corps["role"];
    } else if (nouveau) {
        m["role"] = "serveur";
    }
    // Phone and post are stored trimmed when present, so sending "" clears them.
    for (const char* cle : {"telephone", "poste"})
        if (corps.contains(cle)) m[cle] = trimmed(corps, cle);
    // A droits value that is not an object becomes an empty object instead of a refusal.
    if (corps.contains("droits")) m["droits"] = corps["droits"].is_object() ? corps["droits"] : Json::object();
    if (corps.contains("salaire_mensuel"))
        m["salaire_mensuel"] = corps["salaire_mensuel"].is_number_integer() ? corps["salaire_mensuel"] : Json(nullptr);
    // A non-boolean actif reactivates the member instead of being refused. This key is also how a
    // member is deactivated or reactivated.
    if (corps.contains("actif")) m["actif"] = corps["actif"].is_boolean() ? corps["actif"].get<bool>() : true;
    return std::nullopt;
}

std::optional<ReponsePatron> traiterMembres(RequetePatron& r) {
    const SegmentsPatronEquipe& s = r.segments;
    // Returning nullopt lets traiterPatronEquipe offer the request to the next handler.
    if (s.empty() || s[0] != "membres") return std::nullopt;
    if (s.size() == 1 && r.methode == "GET") {
        Json liste = Json::array();
        // Every member goes through vueMembre, so no code leaves in the list.
        for (const Json& m : membres(r.etat)) liste.push_back(vueMembre(m));
        return ReponsePatron{200, liste};
    }
    // A body that is not an object counts as empty, so a creation then fails on the missing name
    // with 422.
    const Json corps = r.corps.is_object() ? r.corps : Json::object();
    if (s.size() == 1 && r.methode == "POST") {
        Json& c = r.etat["compteurs"];
        // The id is the stored counter plus one: a counter at 4 gives "m-5". The counter is
        // written only after poserChamps accepts the body, so a refused creation leaves the number
        // free.
        const long long n = entier(c, "membres") + 1;
        Json m{{"id", "m-" + std::to_string(n)}, {"actif", true}, {"droits", Json::object()}};
        // poserChamps may have written some fields into m before refusing; m is discarded here.
        if (auto refus = poserChamps(m, corps, true)) return refus;
        c["membres"] = n;
        membres(r.etat).push_back(m);
        return ReponsePatron{201, vueMembre(m), true};
    }
    if (s.size() == 2 && r.methode == "PATCH") {
        // A null pointer from parId means no member carries that id.
        Json* m = parId(membres(r.etat), s[1]);
        if (!m) return erreurPatron(404, "introuvable", "Ce membre n’est plus dans l’équipe.");
        // The changes are made on a copy, so a refusal halfway through leaves the stored member as
        // it was.
        Json copie = *m;
        if (auto refus = poserChamps(copie, corps, false)) return refus;
        *m = std::move(copie);
        return ReponsePatron{200, vueMembre(*m), true};
    }
    // Other methods or path lengths under "membres" fall through to the next handler.
    return std::nullopt;
}

// ---- Remote approvals ------------------------------------------------------------------------

const std::map<std::string, std::string> kResumes{{"ligne.annuler", "Annuler un plat déjà envoyé"},
                                                  {"ligne.remise", "Faire une remise"},
                                                  {"ligne.remise_annuler", "Retirer une remise"},
                                                  {"paiement.inverser", "Annuler un paiement"},
                                                  {"autorite.prendre", "Prendre la main sur la caisse"},
                                                  {"caisse.comptage_tardif", "Compter la caisse en retard"},
                                                  {"cloture.corriger", "Corriger une clôture"},
                                                  {"pointage.corriger", "Corriger un pointage"}};

// Same pattern as membres: the pending request list is created, or reset when it is not an array,
// before it is returned.
Json& validations(Json& etat) {
    Json& v = etat["validations"];
    if (!v.is_array()) v = Json::array();
    return v;
}

// Replays a waiting operation as if it had just arrived. The first module whose appliquer returns
// a result decides the outcome. When no module claims the type, the operation counts as accepted.
Json appliquerDansLeLieu(Json& etat, const Json& enveloppe, const std::string& maintenant) {
    // Built once on first use. The order sets which module gets the first chance at each operation
    // type.
    static const std::vector<const Module*> areas{&salle, &cuisine, &caisse, &equipe, &modules, &patron, &patronCarte};
    const std::string type = texte(enveloppe, "type");
    const Json donnees = enveloppe.value("donnees", Json::object());
    Operation op{etat, type, donnees, enveloppe, maintenant};
    for (const Module* m : areas)
        if (auto resultat = m->appliquer(op)) return *resultat;
    return acceptee();
}

std::optional<ReponsePatron> traiterValidations(RequetePatron& r) {
    const SegmentsPatronEquipe& s = r.segments;
    if (s.empty() || s[0] != "validations") return std::nullopt;
    // The list itself is read with the day's figures (patron_suivi.cpp).
    if (s.size() != 2 || r.methode != "POST") return std::nullopt;
    Json& liste = validations(r.etat);
    Json* demande = parId(liste, s[1]);
    // The request is removed once decided, so a second decision on the same id gets this 404.
    if (!demande) return erreurPatron(404, "introuvable", "Cette demande a déjà été traitée.");
    // The decision is checked before the code, so an unreadable decision answers 422 even with a
    // wrong code.
    const std::string decision = texte(r.corps, "decision");
    if (decision != "valider" && decision != "refuser")
        return erreurPatron(422, "decision_invalide", "Décision illisible.");
    // The owner's code is the one of the team's owner.
    const std::string pin = texte(r.corps, "pin");
    // The loop keeps the last active member with role "patron" whose code matches. The non-empty
    // test means an empty code sent never matches a member stored without one.
    const Json* patron = nullptr;
    for (const Json& m : membres(r.etat))
        if (texte(m, "role") == "patron" && m.value("actif", Json(true)) != Json(false) && !pin.empty() &&
            texte(m, "pin") == pin)
            patron = &m;
    // 403 covers every case where no owner matched: wrong code, no owner, or an owner whose actif
    // is false.
    if (!patron) return erreurPatron(403, "pin_faux", "Code incorrect.");
    const std::string id = texte(*demande, "id");
    // The stored operation is taken out for both decisions. A missing one becomes an empty object.
    Json& enveloppes = r.etat["enveloppes_a_valider"];
    Json enveloppe = enveloppes.is_object() ? enveloppes.value(id, Json::object()) : Json::object();
    if (enveloppes.is_object()) enveloppes.erase(id);
    // The owner's member id is set on the envelope before replay, so the modules applying it can
    // read who approved.
    enveloppe["validateur"] = texte(*patron, "id");
    // The request leaves the list before the decision is acted on, so it is gone even if the
    // replayed operation is refused below.
    liste.erase(std::remove_if(liste.begin(), liste.end(), [&](const Json& v) { return texte(v, "id") == id; }),
                liste.end());
    // A refusal applies nothing; the operation is simply dropped.
    if (decision == "refuser") return ReponsePatron{200, Json{{"ok", true}}, true};
    const Json resultat = appliquerDansLeLieu(r.etat, enveloppe, r.maintenant);
    // A module's refusal goes back to the owner as 422 with that module's code and message, while
    // the request stays consumed.
    if (texte(resultat, "resultat") == "refusee")
        return ReponsePatron{422, Json{{"code", texte(resultat, "code")}, {"message", texte(resultat, "message")}}, true};
    return ReponsePatron{200, Json{{"ok", true}}, true};
}

// ---- Planning, time records, monthly summary ------------------------------------------------------

QDateTime instantPatronEquipe(const std::string& iso) {
    // Gives an invalid QDateTime for any string that is not an ISO date-time.
    return QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
}

// Benin time is UTC plus one fixed hour with no daylight saving: 23:30 UTC reads as 00:30 on the
// next Benin day.
QDateTime benin(const std::string& iso) {
    return instantPatronEquipe(iso).toUTC().addSecs(3600);
}

// The Benin calendar day of an instant as "YYYY-MM-DD", or an empty string when the instant does
// not parse.
std::string jourDePatronEquipe(const std::string& iso) {
    const QDateTime t = instantPatronEquipe(iso);
    return t.isValid() ? t.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString() : std::string();
}

// Parses "YYYY-MM-DD" into a QDate, invalid for any other shape.
QDate lireJour(const std::string& iso) {
    return QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
}

std::string iso(QDate d) {
    return d.toString(Qt::ISODate).toStdString();
}

// Same pattern as membres, for the planned shifts.
Json& creneaux(Json& etat) {
    Json& c = etat["creneaux"];
    if (!c.is_array()) c = Json::array();
    return c;
}

// Only an explicit false deactivates a member; a missing key or any other value counts as active.
bool actifM(const Json& m) {
    return m.value("actif", Json(true)) != Json(false);
}

// Increments and stores the named counter, then returns the prefix with the new value: counter 7
// with "cr-" stores 8 and returns "cr-8".
std::string nouvelId(Json& etat, const char* compteur, const char* prefixe) {
    Json& c = etat["compteurs"];
    const long long n = entier(c, compteur) + 1;
    c[compteur] = n;
    return std::string(prefixe) + std::to_string(n);
}

// "17:30" gives 1050. Any unparsable text gives -1, which callers use as the invalid mark.
int minutesDe(const std::string& hhmm) {
    const QTime t = QTime::fromString(QString::fromStdString(hhmm), "HH:mm");
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

// The shift a record belongs to: an arrival opens one on its own Benin day; a break, a return or a
// departure belongs to the member's latest arrival within the 20 hours before it (a shift that ran
// past midnight), else to its own day.
std::string jourDuPointage(const Json& etat, const Json& p) {
    // An arrival skips the search below and always takes its own Benin day.
    const std::string type = texte(p, "type");
    const QDateTime le = instantPatronEquipe(texte(p, "le"));
    if (type != "arrivee" && le.isValid()) {
        QDateTime meilleure;
        for (const Json& q : etat.value("pointages", Json::array())) {
            if (texte(q, "membre") != texte(p, "membre") || texte(q, "type") != "arrivee") continue;
            const QDateTime a = instantPatronEquipe(texte(q, "le"));
            // A candidate must be the same member's arrival, at or before the record and at most
            // 20 hours earlier. The latest such arrival wins. Example: arrival 16:00 UTC and
            // departure 00:30 UTC are 8.5 hours apart, so the departure counts on the arrival's
            // Benin day.
            if (a.isValid() && a <= le && a.secsTo(le) <= 20 * 3600 && (!meilleure.isValid() || a > meilleure)) meilleure = a;
        }
        if (meilleure.isValid()) return meilleure.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString();
    }
    return jourDePatronEquipe(texte(p, "le"));
}

// First shift for that member and day; nullptr when there is none or when the shift list is
// missing or not an array.
const Json* creneauDu(const Json& etat, const std::string& membre, const std::string& jour) {
    const auto it = etat.find("creneaux");
    if (it == etat.end() || !it->is_array()) return nullptr;
    for (const Json& c : *it)
        if (texte(c, "membre") == membre && texte(c, "date") == jour) return &c;
    return nullptr;
}

// A member's day, as the owner reads it.
struct JourneePatronEquipe {
    Json pointages = Json::array();
    std::string etat = "absent";
    bool enRetard = false;
    long long retardMin = 0;
    bool departManquant = false;
    long long minutes = 0;
    Json prevu = nullptr;
};

// The planned start comes from a shift for that day. For today only, it can fall back to the
// state's planning entry for the member, with an empty end.
JourneePatronEquipe journeePatronEquipe(const Json& etat, const Json& membre, const std::string& jour, const std::string& aujourdhui) {
    JourneePatronEquipe j;
    const std::string id = texte(membre, "id");
    if (const Json* c = creneauDu(etat, id, jour))
        j.prevu = {{"debut", texte(*c, "debut")}, {"fin", texte(*c, "fin")}};
    else if (jour == aujourdhui && !texte(etat.value("planning", Json::object()), id.c_str()).empty())
        j.prevu = {{"debut", texte(etat["planning"], id.c_str())}, {"fin", ""}};
    std::vector<Json> liste;
    for (const Json& p : etat.value("pointages", Json::array()))
        if (texte(p, "membre") == id && jourDuPointage(etat, p) == jour) liste.push_back(p);
    // stable_sort keeps the stored order for records with the same instant.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Json& a, const Json& b) { return instantPatronEquipe(texte(a, "le")) < instantPatronEquipe(texte(b, "le")); });
    QDateTime depuis;
    bool premiere = true;
    for (const Json& p : liste) {
        const std::string type = texte(p, "type");
        const QDateTime le = instantPatronEquipe(texte(p, "le"));
        // Each record is shown with its original timestamp text, its reason and corrected flag;
        // "annule" is always null here.
        j.pointages.push_back({{"type", type},
                               {"heure", texte(p, "le")},
                               {"motif", p.value("motif", Json(nullptr))},
                               {"corrige", p.value("corrige", false)},
                               {"annule", nullptr}});
        if (type == "arrivee") {
            j.etat = "present";
            depuis = le;
            // Only the day's first arrival is measured against the planned start, in Benin clock
            // minutes. Example: start 17:00 (1020) and arrival 17:25 Benin give a gap of 25, so
            // late by 25 minutes. An early arrival or an unparsable start sets nothing.
            if (premiere && j.prevu.is_object()) {
                const int prevu = minutesDe(texte(j.prevu, "debut"));
                const QTime h = benin(texte(p, "le")).time();
                const int ecart = h.hour() * 60 + h.minute() - prevu;
                if (prevu >= 0 && ecart > 0) {
                    j.enRetard = true;
                    j.retardMin = ecart;
                }
            }
            premiere = false;
        } else if (type == "pause" || type == "depart") {
            // Adds the whole minutes from the open arrival or return to this break or departure,
            // with negatives clamped to 0. Example: 17:00 to a 20:15 break adds 195; returning at
            // 20:45 and leaving at 23:00 adds 135, for 330. A break or departure with nothing open
            // adds nothing.
            if (depuis.isValid()) j.minutes += std::max<long long>(0, depuis.secsTo(le) / 60);
            depuis = QDateTime();
            j.etat = type == "pause" ? "en_pause" : "parti";
        } else if (type == "retour") {
            j.etat = "present";
            depuis = le;
        }
    }
    // Flagged only for past days with records whose last state is not "parti". ISO day strings
    // compare in calendar order, and today is never flagged.
    j.departManquant = !liste.empty() && j.etat != "parti" && jour < aujourdhui;
    return j;
}

// Builds the owner's view of one day, one row per member who has records or a planned shift that
// day.
Json vuePointages(const Json& etat, const std::string& jour, const std::string& aujourdhui) {
    Json lignes = Json::array();
    for (const Json& m : etat["equipe"].value("membres", Json::array())) {
        const JourneePatronEquipe j = journeePatronEquipe(etat, m, jour, aujourdhui);
        // A member with neither records nor a planned shift is left out of the day.
        if (j.pointages.empty() && !j.prevu.is_object()) continue;
        Json membre{{"id", texte(m, "id")}, {"nom_affiche", m.value("nom_affiche", "")},
                    {"poste", m.value("poste", Json(nullptr))}, {"role", texte(m, "role")}};
        // Zero minutes worked is sent as null rather than 0.
        lignes.push_back({{"membre", membre},
                          {"prevu", j.prevu},
                          {"pointages", j.pointages},
                          {"etat", j.etat},
                          {"en_retard", j.enRetard},
                          {"retard_min", j.retardMin},
                          {"depart_manquant", j.departManquant},
                          {"minutes", j.minutes > 0 ? Json(j.minutes) : Json(nullptr)}});
    }
    return Json{{"date", jour}, {"membres", lignes}};
}

// Goes over every calendar day of the month for each member. A month string that does not parse
// gives an invalid first day, so the day loop does not run.
Json bilanDu(const Json& etat, const std::string& mois, const std::string& aujourdhui) {
    const QDate premier = lireJour(mois + "-01");
    Json lignes = Json::array();
    for (const Json& m : etat["equipe"].value("membres", Json::array())) {
        const std::string id = texte(m, "id");
        long long jours = 0, minutes = 0, retards = 0, minutesRetard = 0, oublies = 0;
        for (QDate d = premier; d.isValid() && d.month() == premier.month(); d = d.addDays(1)) {
            const JourneePatronEquipe j = journeePatronEquipe(etat, m, iso(d), aujourdhui);
            // Only days with at least one record count as worked, so a planned shift with no
            // records adds nothing.
            if (j.pointages.empty()) continue;
            ++jours;
            minutes += j.minutes;
            if (j.enRetard) {
                ++retards;
                minutesRetard += j.retardMin;
            }
            if (j.departManquant) ++oublies;
        }
        long long encaisse = 0, pourboires = 0;
        // Takings and tips are the member's payments whose Benin day starts with the "YYYY-MM"
        // month.
        for (const Json& p : etat.value("paiements", Json::array()))
            if (texte(p, "auteur") == id && jourDePatronEquipe(texte(p, "enregistre_le")).rfind(mois, 0) == 0) {
                encaisse += entier(p, "montant");
                pourboires += entier(p, "pourboire");
            }
        long long avances = 0;
        for (const Json& a : etat.value("avances", Json::array()))
            if (texte(a, "membre") == id && texte(a, "date").rfind(mois, 0) == 0) avances += entier(a, "montant");
        // Inactive members appear only if they worked or took money that month; active members
        // always appear.
        if (!actifM(m) && jours == 0 && encaisse == 0) continue;
        const Json salaire = m.value("salaire_mensuel", Json(nullptr));
        // ventes and encaisse carry the same total. reste_a_payer is salary minus advances, for
        // example 150000 − 40000 = 110000, and is null when there is no integer salary.
        lignes.push_back({{"membre", {{"nom_affiche", m.value("nom_affiche", "")},
                                      {"poste", m.value("poste", Json(nullptr))},
                                      {"role", texte(m, "role")},
                                      {"actif", actifM(m)}}},
                          {"jours", jours},
                          {"minutes", minutes},
                          {"retards", retards},
                          {"minutes_retard", minutesRetard},
                          {"departs_oublies", oublies},
                          {"ventes", encaisse},
                          {"encaisse", encaisse},
                          {"pourboires", pourboires},
                          {"avances", avances},
                          {"salaire_mensuel", salaire},
                          {"reste_a_payer", salaire.is_number_integer() ? Json(salaire.get<long long>() - avances)
                                                                        : Json(nullptr)}});
    }
    return Json{{"mois", mois}, {"membres", lignes}};
}

// Produces one semicolon-separated line per row of the summary after the header. Only name and
// post can contain free text.
std::string csvDu(const Json& bilan) {
    std::string csv = "Membre;Poste;Jours;Minutes;Retards;Minutes de retard;Départs oubliés;Ventes;Encaissé;"
                      "Pourboires;Avances;Salaire;Reste à payer\n";
    // Fields containing ';', '"' or a newline are quoted, with inner quotes doubled: Chez "Ali"
    // becomes "Chez ""Ali""".
    const auto champ = [](std::string v) {
        if (v.find_first_of(";\"\n") == std::string::npos) return v;
        std::string e = "\"";
        for (char c : v) e += c == '"' ? std::string("\"\"") : std::string(1, c);
        return e + "\"";
    };
    for (const Json& l : bilan["membres"]) {
        const Json& m = l["membre"];
        csv += champ(texte(m, "nom_affiche")) + ";" + champ(texte(m, "poste"));
        for (const char* cle : {"jours", "minutes", "retards", "minutes_retard", "departs_oublies", "ventes",
                                "encaisse", "pourboires", "avances", "salaire_mensuel", "reste_a_payer"}) {
            csv += ';';
            // Non-integer values, such as a null salary or reste_a_payer, leave the cell empty but
            // keep its separator.
            if (l[cle].is_number_integer()) csv += std::to_string(l[cle].get<long long>());
        }
        csv += "\n";
    }
    return csv;
}

std::optional<ReponsePatron> traiterPersonnel(RequetePatron& r) {
    const SegmentsPatronEquipe& s = r.segments;
    // Today is the Benin day of the request's time, used as the default date and as the cut-off
    // for missed departures.
    const std::string aujourdhui = jourDePatronEquipe(r.maintenant);
    if (!s.empty() && s[0] == "planning") {
        if (s.size() == 1 && r.methode == "GET") {
            // The window is the given day and the six days after it; the code does not check that
            // it is a Monday.
            const QDate lundi = lireJour(r.parametre("semaine"));
            if (!lundi.isValid()) return erreurPatron(400, "semaine_invalide", "Semaine invalide.");
            Json membresVus = Json::array(), liste = Json::array();
            // Only active members are offered, but shifts in the window are returned for every
            // member.
            for (const Json& m : membres(r.etat))
                if (actifM(m)) membresVus.push_back({{"id", texte(m, "id")}, {"nom_affiche", m.value("nom_affiche", "")}});
            for (const Json& c : creneaux(r.etat)) {
                const QDate d = lireJour(texte(c, "date"));
                if (d.isValid() && lundi.daysTo(d) >= 0 && lundi.daysTo(d) < 7) liste.push_back(c);
            }
            return ReponsePatron{200, Json{{"membres", membresVus}, {"creneaux", liste}}};
        }
        if (s.size() == 1 && r.methode == "POST") {
            // Any member found by id is accepted, active or not.
            if (!parId(membres(r.etat), texte(r.corps, "membre")))
                return erreurPatron(422, "membre_inconnu", "Ce membre n’est plus dans l’équipe.");
            // The date and both times must parse; nothing compares the end with the start.
            if (!lireJour(texte(r.corps, "date")).isValid() || minutesDe(texte(r.corps, "debut")) < 0 ||
                minutesDe(texte(r.corps, "fin")) < 0)
                return erreurPatron(422, "creneau_invalide", "Donnez les heures, par exemple 17:00 et 23:30.");
            // The shift id is taken only after every check passes, so a refused shift uses no
            // number.
            Json c{{"id", nouvelId(r.etat, "creneaux", "cr-")},
                   {"membre", texte(r.corps, "membre")},
                   {"date", texte(r.corps, "date")},
                   {"debut", texte(r.corps, "debut")},
                   {"fin", texte(r.corps, "fin")},
                   {"poste", texte(r.corps, "poste")},
                   {"note", nullptr}};
            creneaux(r.etat).push_back(c);
            return ReponsePatron{201, c, true};
        }
        // Copies each shift in the seven days from "de" to a week later. A copy is skipped when
        // the same member already has a shift on that date with the same start.
        if (s.size() == 2 && s[1] == "copier" && r.methode == "POST") {
            const QDate de = lireJour(texte(r.corps, "de"));
            if (!de.isValid()) return erreurPatron(422, "semaine_invalide", "Semaine invalide.");
            Json copies = Json::array();
            for (const Json& c : creneaux(r.etat)) {
                const QDate d = lireJour(texte(c, "date"));
                if (!d.isValid() || de.daysTo(d) < 0 || de.daysTo(d) >= 7) continue;
                Json copie = c;
                copie["date"] = iso(d.addDays(7));
                bool deja = false;
                for (const Json& e : creneaux(r.etat))
                    deja = deja || (texte(e, "membre") == texte(copie, "membre") && texte(e, "date") == texte(copie, "date") &&
                                    texte(e, "debut") == texte(copie, "debut"));
                if (!deja) copies.push_back(std::move(copie));
            }
            // New ids are given and shifts appended only after the loop, because pushing into the
            // shift list while iterating it would invalidate the loop.
            for (Json& c : copies) {
                c["id"] = nouvelId(r.etat, "creneaux", "cr-");
                creneaux(r.etat).push_back(c);
            }
            return ReponsePatron{200, Json{{"copies", copies.size()}}, true};
        }
        // Removes every shift with that id. It answers 404 when nothing was removed and 204 with
        // no body otherwise.
        if (s.size() == 2 && r.methode == "DELETE") {
            Json& liste = creneaux(r.etat);
            const auto avant = liste.size();
            liste.erase(std::remove_if(liste.begin(), liste.end(), [&](const Json& c) { return texte(c, "id") == s[1]; }),
                        liste.end());
            if (liste.size() == avant) return erreurPatron(404, "introuvable", "Ce créneau n’existe plus.");
            return ReponsePatron{204, nullptr, true};
        }
        return std::nullopt;
    }
    if (!s.empty() && s[0] == "pointages") {
        if (s.size() == 1 && r.methode == "GET") {
            // Without a date parameter the view is of today.
            const std::string jour = r.parametre("date").empty() ? aujourdhui : r.parametre("date");
            if (!lireJour(jour).isValid()) return erreurPatron(400, "date_invalide", "Date invalide.");
            return ReponsePatron{200, vuePointages(r.etat, jour, aujourdhui)};
        }
        // Checks run in order: known member, record type, parsable ISO instant for "heure", then a
        // non-blank reason. The first failure answers.
        if (s.size() == 2 && s[1] == "corriger" && r.methode == "POST") {
            const std::string type = texte(r.corps, "type");
            if (!parId(membres(r.etat), texte(r.corps, "membre")))
                return erreurPatron(422, "membre_inconnu", "Ce membre n’est plus dans l’équipe.");
            if (type != "arrivee" && type != "pause" && type != "retour" && type != "depart")
                return erreurPatron(422, "type_invalide", "Type de pointage inconnu.");
            if (!instantPatronEquipe(texte(r.corps, "heure")).isValid())
                return erreurPatron(422, "heure_invalide", "Donnez l’heure réelle, par exemple 23:30.");
            if (QString::fromStdString(texte(r.corps, "motif")).trimmed().isEmpty())
                return erreurPatron(422, "motif_requis", "Dites pourquoi vous corrigez : le motif reste au journal.");
            // A correction is added as a new record with its own "pc-" counter and never replaces
            // the time clock's record. The instant is stored in UTC ISO form.
            Json& pointages = r.etat["pointages"];
            if (!pointages.is_array()) pointages = Json::array();
            pointages.push_back({{"id", nouvelId(r.etat, "corrections", "pc-")},
                                 {"membre", texte(r.corps, "membre")},
                                 {"type", type},
                                 {"le", instantPatronEquipe(texte(r.corps, "heure")).toUTC().toString(Qt::ISODate).toStdString()},
                                 {"motif", texte(r.corps, "motif")},
                                 {"corrige", true}});
            return ReponsePatron{200, Json{{"ok", true}}, true};
        }
        return std::nullopt;
    }
    // One summary serves both paths: JSON for "bilan" and CSV for "bilan.csv".
    if (s.size() == 2 && s[0] == "personnel" && r.methode == "GET" && (s[1] == "bilan" || s[1] == "bilan.csv")) {
        const std::string mois = r.parametre("mois");
        // The month must be exactly seven characters and form a valid date once "-01" is added, so
        // only a "YYYY-MM" value passes.
        if (!lireJour(mois + "-01").isValid() || mois.size() != 7) return erreurPatron(400, "mois_invalide", "Mois invalide.");
        const Json bilan = bilanDu(r.etat, mois, aujourdhui);
        if (s[1] == "bilan.csv") return fichierPatron("text/csv; charset=utf-8", csvDu(bilan));
        return ReponsePatron{200, bilan};
    }
    return std::nullopt;
}

// Handlers are tried in order, and each returns nullopt for paths outside its own, so only one of
// them answers a request.
std::optional<ReponsePatron> traiterPatronEquipe(RequetePatron& r) {
    if (auto reponse = traiterMembres(r)) return reponse;
    if (auto reponse = traiterValidations(r)) return reponse;
    if (auto reponse = traiterPersonnel(r)) return reponse;
    return std::nullopt;
}

} // namespace

// The extern declaration gives the const object external linkage; a const at namespace scope would
// otherwise be local to this file.
extern const ModulePatron patronEquipe;
const ModulePatron patronEquipe{traiterPatronEquipe};

// The keys of kResumes are the operation types that need the owner's approval, and also the labels
// the owner reads.
bool aValiderParLePatron(const std::string& type) {
    return kResumes.count(type) > 0;
}

namespace {

// What the owner reads of a request: the kind of action and, for one line of a bill, the dish
// ("2 × Bière 65 cl") with the amount at stake (the line's price for a cancelled or offered dish,
// its share for a percentage).
std::pair<std::string, Json> resumeEtMontant(const Json& etat, const Json& enveloppe) {
    const std::string type = texte(enveloppe, "type");
    const Json donnees = enveloppe.value("donnees", Json::object());
    // Unknown types are shown to the owner by their raw type name.
    std::string resume = kResumes.count(type) ? kResumes.at(type) : type;
    // An integer montant sent with the operation is used as the amount at stake.
    Json montant = donnees.is_object() && donnees.contains("montant") && donnees["montant"].is_number_integer()
                       ? donnees["montant"]
                       : Json(nullptr);
    const std::string idLigne = texte(donnees, "ligne");
    // Only discounts and cancellations that name a line get the dish detail.
    if ((type != "ligne.remise" && type != "ligne.annuler") || idLigne.empty()) return {resume, montant};
    const Json* ligne = nullptr;
    // Searches the lines of every order and keeps the first match.
    if (etat.contains("commandes") && etat["commandes"].is_array())
        for (const Json& c : etat["commandes"])
            if (!ligne && c.contains("lignes")) ligne = parId(c["lignes"], idLigne);
    if (!ligne) return {resume, montant};
    // The line's price already net of any earlier discount.
    const long long prix = entier(*ligne, "montant") - entier(*ligne, "remise");
    // 100 is passed to entier as the fallback percentage.
    const long long valeur = entier(donnees, "valeur", 100);
    const bool offert = type == "ligne.remise" && texte(donnees, "type") == "offert";
    if (offert) resume = "Offrir un plat";
    resume += " : " + std::to_string(entier(*ligne, "quantite", 1)) + " × " + texte(*ligne, "nom_plat");
    if (type == "ligne.remise" && !offert) resume += " (−" + std::to_string(valeur) + " %)";
    if (montant.is_null())
        montant = type == "ligne.annuler" || offert ? prix : entier(*ligne, "montant") * valeur / 100;
    return {resume, montant};
}

} // namespace

// Records a request for the owner and parks the operation until traiterValidations decides it.
Json demanderAuPatron(Json& etat, const Json& enveloppe, const std::string& maintenant) {
    // The counter moves on with every request, so each gets a distinct "v-" id.
    Json& c = etat["compteurs"];
    const long long n = entier(c, "validations") + 1;
    c["validations"] = n;
    // demandeur is null when the envelope's author is not a team member.
    const Json* auteur = parId(membres(etat), texte(enveloppe, "auteur"));
    auto [resume, montant] = resumeEtMontant(etat, enveloppe);
    Json demande{{"id", "v-" + std::to_string(n)},
                 {"demandeur", auteur ? Json{{"nom_affiche", auteur->value("nom_affiche", "")},
                                             {"role", auteur->value("role", "")}}
                                      : Json(nullptr)},
                 {"cree_le", maintenant},
                 {"resume", resume},
                 {"montant", montant},
                 {"statut", "en_attente"}};
    // The operation waits apart: the owner reads the request, never the envelope.
    etat["enveloppes_a_valider"][texte(demande, "id")] = enveloppe;
    validations(etat).push_back(std::move(demande));
    // The operation is refused for now with this code; it can still be applied later by
    // traiterValidations when the owner approves it.
    return refusee("validation_patron_demandee", "Demande envoyée au patron : il valide depuis son téléphone.");
}

} // namespace essai::lieu
