// The room: zones and tables, table sessions, waiter calls and the alerts of "/salle".
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <algorithm>

namespace essai::lieu {
namespace {

// The Benin day (UTC + 1 h) of an ISO 8601 instant.
std::string jourBeninDe(const std::string& iso) {
    // Returns the date of the instant one hour ahead of UTC, so an instant at 23:30 UTC falls on
    // the next Benin day. An unparsable string gives an empty string.
    const QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    return t.isValid() ? t.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString() : std::string();
}

// A promo code as the register may use it now: a code the owner stopped, outside its dates or used
// up is unknown there.
const Json* codeEnVigueur(const Json& etat, const std::string& texteCode, const std::string& maintenant) {
    // When maintenant is too short, jour stays empty. An empty string sorts before any non-empty
    // "du", so every code with a start date is then skipped.
    const std::string jour = maintenant.size() >= 10 ? jourBeninDe(maintenant) : std::string();
    if (!etat.contains("codes_promo") || !etat["codes_promo"].is_array()) return nullptr;
    for (const Json& code : etat["codes_promo"]) {
        // actif defaults to true, so only an explicit false stops a code.
        if (texte(code, "code") != texteCode || !code.value("actif", true)) continue;
        // The dates are compared as strings, which orders ISO YYYY-MM-DD values correctly. Both
        // bounds are inclusive.
        if (!texte(code, "du").empty() && jour < texte(code, "du")) continue;
        if (!texte(code, "au").empty() && jour > texte(code, "au")) continue;
        // The usage cap applies only when utilisations_max is an integer. With a cap of 5 and
        // utilise at 5, the code is skipped. The first entry passing all tests is returned, so a
        // later duplicate can still match when an earlier one fails.
        if (const Json* max = code.contains("utilisations_max") ? &code["utilisations_max"] : nullptr;
            max && max->is_number_integer() && entier(code, "utilise") >= max->get<long long>())
            continue;
        return &code;
    }
    return nullptr;
}

// A session whose bill has been asked for is still open, so it keeps its table.
bool ouverteSalle(const Json& session) {
    const std::string etat = texte(session, "etat");
    return etat == "ouverte" || etat == "addition_demandee";
}

// The open session of a table, or nullptr.
const Json* sessionDeTable(const Json& etat, const std::string& table) {
    // Returns the first open session on that table.
    for (const Json& session : etat["sessions"])
        if (texte(session, "table") == table && ouverteSalle(session)) return &session;
    return nullptr;
}

const Json* tableParId(const Json& etat, const std::string& id) {
    for (const Json& zone : etat["salle"]["zones"])
        if (const Json* table = parId(zone["tables"], id)) return table;
    return nullptr;
}

// The table's display name for a session. It is empty when the session or its table cannot be
// found.
std::string nomDeSession(const Json& etat, const std::string& session) {
    const Json* s = parId(etat["sessions"], session);
    const Json* table = s ? tableParId(etat, texte(*s, "table")) : nullptr;
    return table ? texte(*table, "nom_affiche") : std::string();
}

// An appeal is open until its "traite" flag is true; a missing flag counts as untreated.
bool appelOuvert(const Json& etat, const std::string& session, const char* type) {
    for (const Json& appel : etat["appels"])
        if (texte(appel, "session") == session && texte(appel, "type") == type && !appel.value("traite", false))
            return true;
    return false;
}

// The display state of an occupied table, most urgent first.
std::string couleur(const Json& etat, const Json& session) {
    // Checks run in priority order: waiter call, bill, new order, then plain occupied. The bill
    // state also follows the session's etat, so it stays after the bill call is treated. A new
    // order is any order awaiting validation or any line that is ready.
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

// Gathers four kinds of alert: untreated calls, orders awaiting validation, ready take-away
// orders, and lines reported sold out but not yet confirmed. Calls come first, then the alerts of
// each order in order. A take-away alert carries the order's numero as "table" and has no session.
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
                                 // raised when the kitchen reported it, not when the dish was ordered
                                 {"cree_le", ligne.contains("signalee_le") ? texte(ligne, "signalee_le")
                                                                           : texte(commande, "cree_le")},
                                 {"ligne", texte(ligne, "id")}});
    }
    return liste;
}

// Copies each zone whole and adds a "couleur" to each table. A table with no open session is
// "libre". An occupied table also gets its session id, the amount left to pay and the time it was
// opened.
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

const char* const kIntrouvableSalle = "Introuvable : l’écran n’est peut-être plus à jour.";
const char* const kEtatInvalideSalle = "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.";

// Returns an empty string for an unknown member id.
std::string nomMembreSalle(const Json& etat, const std::string& id) {
    for (const Json& membre : etat["equipe"]["membres"])
        if (texte(membre, "id") == id) return texte(membre, "nom_affiche");
    return std::string();
}

// The payments of a session as its detail shows them.
Json paiementsDe(const Json& etat, const std::string& session) {
    // The payment's author id is turned into a display name, and enregistre_le is shown as
    // cree_le. moyen becomes null when absent, and inverse_de is copied only when present.
    Json liste = Json::array();
    for (const Json& p : etat["paiements"]) {
        if (texte(p, "session") != session) continue;
        Json vue{{"id", p["id"]},
                 {"moyen", p.value("moyen", Json())},
                 {"montant", entier(p, "montant")},
                 {"encaisse_par", nomMembreSalle(etat, texte(p, "auteur"))},
                 {"cree_le", p.value("enregistre_le", Json())}};
        if (p.contains("inverse_de")) vue["inverse_de"] = p["inverse_de"];
        liste.push_back(std::move(vue));
    }
    return liste;
}

// GET /sessions/<id>/detail: the session, its table, waiter, lines, payments and bill.
std::optional<Json> lireDetail(const Json& etat, const std::string& id) {
    // Cancelled, sold-out and refused lines count neither in the gross amount nor in the
    // discounts. Every payment of the session counts as paid. For example, gross 10000, discounts
    // 1000 and paid 10000 give a total due of 9000, an overpayment of 1000 and nothing left to
    // pay, because both differences are clamped at zero.
    const Json* session = parId(etat["sessions"], id);
    if (!session) return std::nullopt;
    long long brut = 0, remises = 0, paye = 0;
    for (const Json& ligne : lignesDeSession(etat, id))
        if (texte(ligne, "statut") != "annulee" && texte(ligne, "statut") != "epuisee" &&
            texte(ligne, "statut") != "refusee") {
            brut += entier(ligne, "montant");
            remises += entier(ligne, "remise");
        }
    for (const Json& p : etat["paiements"])
        if (texte(p, "session") == id) paye += entier(p, "montant");
    const long long total = brut - remises;
    // The session's own fields are kept, then overlaid with the computed ones. table and table_nom
    // carry the same name.
    Json detail = *session;
    detail["table_id"] = texte(*session, "table");
    detail["table"] = nomDeSession(etat, id);
    detail["table_nom"] = detail["table"];
    detail["statut"] = texte(*session, "etat");
    // "serveur" is added only when the member who opened the session still resolves to a name.
    if (const std::string serveur = nomMembreSalle(etat, texte(*session, "ouverte_par")); !serveur.empty())
        detail["serveur"] = {{"nom_affiche", serveur}};
    detail["lignes"] = lignesDeSession(etat, id);
    detail["paiements"] = paiementsDe(etat, id);
    detail["addition"] = {{"brut", brut},
                          {"remises", remises},
                          {"total_du", total},
                          {"total_paye", paye},
                          {"trop_percu", std::max(0LL, paye - total)},
                          {"reste_a_payer", std::max(0LL, total - paye)}};
    detail["total"] = totalSession(etat, id);
    detail["reste_a_payer"] = resteSession(etat, id);
    return detail;
}

// GET /equipe/articles/code-barres/<code>: the dish of that barcode; none answers 404.
std::optional<Json> articleParCode(const Json& etat, const std::string& code, const std::string& maintenant) {
    // Returns the first dish in menu order with that barcode. prix_du_moment is added only for a
    // fixed-price dish, not one whose price is entered at sale or sold by weight, and only when
    // the current price differs from its list price.
    for (const Json& categorie : etat["carte"]["categories"])
        for (const Json& plat : categorie["plats"])
            if (texte(plat, "code_barres") == code) {
                Json article = plat; // at the price of the moment, as the menu shows it
                const long long prix = prixDuMoment(etat, plat, texte(categorie, "id"), maintenant);
                if (!plat.value("prix_a_saisir", false) && !plat.value("vendu_au_poids", false) &&
                    prix != entier(plat, "prix"))
                    article["prix_du_moment"] = prix;
                return article;
            }
    return std::nullopt;
}

// Handles the read paths of this module and returns nullopt for any other path. A promo code that
// is unknown or not in force also gives nullopt.
std::optional<Json> lireSalle(const Lecture& l) {
    if (l.segments == std::vector<std::string>{"salle"}) return lireSalle(l.etat);
    if (l.segments.size() == 3 && l.segments[0] == "sessions" && l.segments[2] == "detail") {
        if (auto detail = lireDetail(l.etat, l.segments[1])) return detail;
        return Json(); // an unknown session reads as nothing
    }
    if (l.segments.size() == 3 && l.segments[0] == "equipe" && l.segments[1] == "codes-promo") {
        if (const Json* code = codeEnVigueur(l.etat, l.segments[2], l.maintenant)) return *code;
        return std::nullopt;
    }
    if (l.segments.size() == 4 && l.segments[0] == "equipe" && l.segments[1] == "articles" &&
        l.segments[2] == "code-barres")
        return articleParCode(l.etat, l.segments[3], l.maintenant);
    return std::nullopt;
}

// The client supplies the session id. A table that is unknown, already holds an open session, or a
// session id already in use is refused. ouverte_par is taken from the envelope's author and is
// null when absent.
Json ouvrirSalle(Operation& op) {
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

// A session that already asked for its bill is still open, so a repeated request raises another
// bill call with the next "a-<n>" id from the appel counter.
Json demanderAddition(Operation& op) {
    Json* session = parId(op.etat["sessions"], texte(op.donnees, "session"));
    if (!session) return refusee("introuvable", "Introuvable : l’écran n’est peut-être plus à jour.");
    if (!ouverteSalle(*session))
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

// The line of any order, and that order.
Json* ligneParIdSalle(Json& etat, const std::string& id, Json** commande = nullptr) {
    for (Json& c : etat["commandes"])
        if (Json* ligne = parId(c["lignes"], id)) {
            if (commande) *commande = &c;
            return ligne;
        }
    return nullptr;
}

// A non-string id becomes the empty string, which then matches no line.
std::string idDe(const Json& v) {
    return v.is_string() ? v.get<std::string>() : std::string();
}

// Every id is checked before any line changes, so one unknown id leaves all the lines untouched.
// The changed lines are then passed through rangerTickets.
Json confirmerEpuisee(Operation& op) {
    const Json ids = op.donnees.value("lignes", Json());
    if (!ids.is_array() || ids.empty()) return refusee("donnees_invalides", "Données invalides.");
    for (const Json& id : ids)
        if (!ligneParIdSalle(op.etat, idDe(id))) return refusee("introuvable", kIntrouvableSalle);
    for (const Json& id : ids) {
        Json* ligne = ligneParIdSalle(op.etat, idDe(id));
        (*ligne)["statut"] = "epuisee";
        (*ligne)["epuisee_confirmee"] = true;
    }
    rangerTickets(op.etat);
    return acceptee();
}

// A discount on the whole bill of a session or of an order: a percentage off every line still to
// pay, or an amount taken off those lines in order.
Json remiseAddition(Operation& op) {
    // With no session given, the lines are taken from the order with that id. A percentage sets
    // each line's discount to montant times valeur divided by 100, rounded down: 1550 at 10 gives
    // 155. An amount is spread in line order: 3000 over lines of 2000, 1500 and 800 gives 2000,
    // 1000 and 0. Any excess is dropped. Each discount replaces the previous one.
    const std::string session = texte(op.donnees, "session");
    const std::string commande = texte(op.donnees, "commande");
    const std::string type = texte(op.donnees, "type");
    const long long valeur = entier(op.donnees, "valeur", -1);
    if (texte(op.donnees, "motif").empty() || valeur < 0 || (type != "pourcentage" && type != "montant") ||
        (type == "pourcentage" && valeur > 100))
        return refusee("donnees_invalides", "Données invalides.");
    std::vector<Json*> lignes;
    for (Json& c : op.etat["commandes"]) {
        if (session.empty() ? texte(c, "id") != commande : texte(c, "session") != session) continue;
        for (Json& l : c["lignes"])
            if (!l.value("payee", false) && texte(l, "statut") != "annulee") lignes.push_back(&l);
    }
    if (lignes.empty()) return refusee("introuvable", kIntrouvableSalle);
    long long restant = valeur;
    for (Json* l : lignes) {
        const long long montant = entier(*l, "montant");
        if (type == "pourcentage") {
            (*l)["remise"] = montant * valeur / 100;
        } else {
            const long long part = std::min(restant, montant);
            (*l)["remise"] = part;
            restant -= part;
        }
    }
    return acceptee();
}

// The presence of "ligne" selects a percentage on that one line. Without it, the discount applies
// to a whole session or order. The line is looked up first, so an unknown line is reported before
// bad data.
Json remiseSalle(Operation& op) {
    if (!op.donnees.contains("ligne")) return remiseAddition(op);
    Json* ligne = ligneParIdSalle(op.etat, texte(op.donnees, "ligne"));
    const long long valeur = entier(op.donnees, "valeur", -1);
    if (!ligne) return refusee("introuvable", kIntrouvableSalle);
    if (texte(op.donnees, "motif").empty() || valeur < 0 || valeur > 100)
        return refusee("donnees_invalides", "Données invalides.");
    if (ligne->value("payee", false) || texte(*ligne, "statut") == "annulee") return refusee("etat_invalide", kEtatInvalideSalle);
    (*ligne)["remise"] = entier(*ligne, "montant") * valeur / 100;
    return acceptee();
}

// A cancellation needs a reason. A paid or already cancelled line is refused. The reason is stored
// on the line before the tickets are re-sorted.
Json annulerSalle(Operation& op) {
    Json* ligne = ligneParIdSalle(op.etat, texte(op.donnees, "ligne"));
    if (!ligne) return refusee("introuvable", kIntrouvableSalle);
    if (texte(op.donnees, "motif").empty()) return refusee("donnees_invalides", "Données invalides.");
    if (ligne->value("payee", false) || texte(*ligne, "statut") == "annulee") return refusee("etat_invalide", kEtatInvalideSalle);
    (*ligne)["statut"] = "annulee";
    (*ligne)["motif_annulation"] = texte(op.donnees, "motif");
    rangerTickets(op.etat);
    return acceptee();
}

// Moves lines to another open session: they leave their orders for one order of the destination.
Json deplacerLignes(Operation& op) {
    const Json ids = op.donnees.value("lignes", Json());
    const std::string destination = texte(op.donnees, "session_destination");
    const Json* session = parId(op.etat["sessions"], destination);
    if (!ids.is_array() || ids.empty()) return refusee("donnees_invalides", "Données invalides.");
    if (!session) return refusee("introuvable", kIntrouvableSalle);
    if (!ouverteSalle(*session)) return refusee("etat_invalide", kEtatInvalideSalle);
    Json lignes = Json::array();
    for (const Json& id : ids) {
        Json* commande = nullptr;
        Json* ligne = ligneParIdSalle(op.etat, idDe(id), &commande);
        if (!ligne) return refusee("introuvable", kIntrouvableSalle);
        if (ligne->value("payee", false)) return refusee("etat_invalide", kEtatInvalideSalle);
    }
    for (const Json& id : ids) {
        Json* commande = nullptr;
        Json* ligne = ligneParIdSalle(op.etat, idDe(id), &commande);
        lignes.push_back(*ligne);
        Json& source = (*commande)["lignes"];
        source.erase(std::remove_if(source.begin(), source.end(), [&](const Json& l) { return texte(l, "id") == idDe(id); }),
                     source.end());
    }
    Json& compteur = op.etat["compteurs"]["commande"];
    // A missing commande counter counts as 0. The same number gives both the id "c-deplacee-<n>"
    // and the display number "C-<n>".
    compteur = (compteur.is_number_integer() ? compteur.get<long long>() : 0) + 1;
    const std::string numero = std::to_string(compteur.get<long long>());
    const std::string nouvelle = "c-deplacee-" + numero;
    // The kitchen follows the lines: they leave their tickets for tickets of the new order, at the
    // same step, so that they are brought to the table they now belong to.
    Json tickets = Json::array();
    // Each ticket is split into the lines that stay and the lines that leave. Leaving lines go on
    // a copy with the new order, the same step and a fresh "k-<n>" id. The original is kept only
    // if lines remain, and it is placed just before its copy.
    for (Json& ticket : op.etat["tickets"]) {
        Json restent = Json::array(), partent = Json::array();
        for (const Json& id : ticket["lignes"])
            (std::find(ids.begin(), ids.end(), id) != ids.end() ? partent : restent).push_back(id);
        if (partent.empty()) {
            tickets.push_back(std::move(ticket));
            continue;
        }
        Json suite = ticket;
        suite["commande"] = nouvelle;
        suite["lignes"] = std::move(partent);
        Json& n = op.etat["compteurs"]["ticket"];
        n = (n.is_number_integer() ? n.get<long long>() : 0) + 1;
        suite["id"] = "k-" + std::to_string(n.get<long long>());
        if (!restent.empty()) {
            ticket["lignes"] = std::move(restent);
            tickets.push_back(std::move(ticket));
        }
        tickets.push_back(std::move(suite));
    }
    op.etat["tickets"] = std::move(tickets);
    op.etat["commandes"].push_back({{"id", nouvelle},
                                    {"type", "sur_place"},
                                    {"numero", "C-" + numero},
                                    {"statut", "envoyee"},
                                    {"session", destination},
                                    {"cree_le", op.maintenant},
                                    {"lignes", std::move(lignes)}});
    return acceptee();
}

// Returns nullptr when the session is unknown or no longer open.
Json* sessionOuverte(Operation& op, const char* cle) {
    Json* session = parId(op.etat["sessions"], texte(op.donnees, cle));
    return session && ouverteSalle(*session) ? session : nullptr;
}

// The destination table must exist and hold no open session. Moving a session to its own table
// therefore finds that session and is refused.
Json changerDeTable(Operation& op) {
    Json* session = sessionOuverte(op, "session");
    const std::string table = texte(op.donnees, "table_destination");
    if (!session || !tableParId(op.etat, table)) return refusee("introuvable", kIntrouvableSalle);
    if (sessionDeTable(op.etat, table)) return refusee("etat_invalide", kEtatInvalideSalle);
    (*session)["table"] = table;
    return acceptee();
}

// Orders and payments move into the destination session, then the source is closed, which also
// marks its calls as treated. Merging a session into itself is refused.
Json fusionner(Operation& op) {
    Json* session = sessionOuverte(op, "session");
    Json* dans = sessionOuverte(op, "dans");
    if (!session || !dans) return refusee("introuvable", kIntrouvableSalle);
    const std::string source = texte(*session, "id");
    if (source == texte(*dans, "id")) return refusee("etat_invalide", kEtatInvalideSalle);
    for (Json& c : op.etat["commandes"])
        if (texte(c, "session") == source) c["session"] = (*dans)["id"];
    for (Json& p : op.etat["paiements"])
        if (texte(p, "session") == source) p["session"] = (*dans)["id"];
    fermerSession(op.etat, source, op.maintenant);
    return acceptee();
}

// A reason is required only when money is still owed on the session.
Json liberer(Operation& op) {
    Json* session = sessionOuverte(op, "session");
    if (!session) return refusee("introuvable", kIntrouvableSalle);
    const std::string id = texte(*session, "id");
    if (resteSession(op.etat, id) > 0 && texte(op.donnees, "motif").empty())
        return refusee("donnees_invalides", "Données invalides.");
    fermerSession(op.etat, id, op.maintenant);
    return acceptee();
}

// Only an order awaiting validation can change, and a refusal needs a reason. The order and every
// one of its lines get the same status. A copy of the accepted order is passed to
// envoyerEnCuisine.
Json validerCommande(Operation& op, bool valider) {
    Json* commande = parId(op.etat["commandes"], texte(op.donnees, "commande"));
    if (!commande) return refusee("introuvable", kIntrouvableSalle);
    if (texte(*commande, "statut") != "a_valider") return refusee("etat_invalide", kEtatInvalideSalle);
    if (!valider && texte(op.donnees, "motif").empty()) return refusee("donnees_invalides", "Données invalides.");
    const char* statut = valider ? "envoyee" : "refusee";
    (*commande)["statut"] = statut;
    for (Json& ligne : (*commande)["lignes"])
        ligne["statut"] = statut;
    // A customer's order accepted by the waiter goes to the kitchen and bar like any other.
    if (valider) envoyerEnCuisine(op.etat, Json(*commande), op.maintenant);
    return acceptee();
}

// Marking a call that is already treated is accepted again with no further effect.
Json traiterAppel(Operation& op) {
    Json* appel = parId(op.etat["appels"], texte(op.donnees, "appel"));
    if (!appel) return refusee("introuvable", kIntrouvableSalle);
    (*appel)["traite"] = true;
    return acceptee();
}

// Maps each operation type to its handler and returns nullopt for types this module does not
// handle.
std::optional<Json> appliquerSalle(Operation& op) {
    if (op.type == "session.ouvrir") return ouvrirSalle(op);
    if (op.type == "session.demander_addition") return demanderAddition(op);
    if (op.type == "session.deplacer") return changerDeTable(op);
    if (op.type == "session.fusionner") return fusionner(op);
    if (op.type == "session.liberer") return liberer(op);
    if (op.type == "ligne.confirmer_epuisee") return confirmerEpuisee(op);
    if (op.type == "ligne.remise") return remiseSalle(op);
    if (op.type == "ligne.annuler") return annulerSalle(op);
    if (op.type == "lignes.deplacer") return deplacerLignes(op);
    if (op.type == "commande.valider") return validerCommande(op, true);
    if (op.type == "commande.refuser") return validerCommande(op, false);
    if (op.type == "appel.traiter") return traiterAppel(op);
    return std::nullopt;
}

} // namespace

// Copies the lines of every order of the session, in order.
Json lignesDeSession(const Json& etat, const std::string& session) {
    Json lignes = Json::array();
    for (const Json& commande : etat["commandes"])
        if (texte(commande, "session") == session)
            for (const Json& ligne : commande["lignes"])
                lignes.push_back(ligne);
    return lignes;
}

// Sums montant minus remise over the lines that are not cancelled, sold out or refused.
long long totalSession(const Json& etat, const std::string& session) {
    long long total = 0;
    for (const Json& ligne : lignesDeSession(etat, session))
        if (texte(ligne, "statut") != "annulee" && texte(ligne, "statut") != "epuisee" &&
            texte(ligne, "statut") != "refusee")
            total += entier(ligne, "montant") - entier(ligne, "remise");
    return total;
}

// Payments above the total are clamped to zero rather than shown as a negative balance.
long long resteSession(const Json& etat, const std::string& session) {
    long long paye = 0;
    for (const Json& paiement : etat["paiements"])
        if (texte(paiement, "session") == session) paye += entier(paiement, "montant");
    return std::max(0LL, totalSession(etat, session) - paye);
}

// An unknown session is ignored. Closing marks every call of the session as treated, which removes
// them from the alerts.
void fermerSession(Json& etat, const std::string& session, const std::string& maintenant) {
    Json* s = parId(etat["sessions"], session);
    if (!s) return;
    (*s)["etat"] = "fermee";
    (*s)["fermee_le"] = maintenant;
    for (Json& appel : etat["appels"])
        if (texte(appel, "session") == session) appel["traite"] = true;
}

// Only whole-bill discounts can be justified here: a "ligne" key gives false, and exactly one of
// session or commande must be set. A promo code must be in force and match the type and value
// exactly; the defaults of -1 and -2 make a value missing on both sides not match. A loyalty
// reward must be used and tied to the same session or order.
bool remiseJustifiee(const Json& etat, const Json& donnees, const std::string& maintenant) {
    if (!donnees.is_object() || donnees.contains("ligne")) return false;
    const std::string session = texte(donnees, "session");
    const std::string commande = texte(donnees, "commande");
    if (session.empty() == commande.empty()) return false;
    if (const std::string code = texte(donnees, "code_promo"); !code.empty()) {
        const Json* c = codeEnVigueur(etat, code, maintenant);
        return c && texte(*c, "type") == texte(donnees, "type") && entier(*c, "valeur", -1) == entier(donnees, "valeur", -2);
    }
    if (const std::string id = texte(donnees, "recompense_fidelite"); !id.empty()) {
        if (!etat.contains("fidelite_utilisations") || !etat["fidelite_utilisations"].is_array()) return false;
        const Json* u = parId(etat["fidelite_utilisations"], id);
        return u && texte(*u, "statut") == "utilisee" &&
               (session.empty() ? texte(*u, "commande") == commande : texte(*u, "session") == session);
    }
    return false;
}

// Registers the read handler and the operation handler of this module.
const Module salle{lireSalle, appliquerSalle};

} // namespace essai::lieu
