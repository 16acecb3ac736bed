// The menu and the orders: "/menus/<nom_court>", orders priced by the venue, the kitchen and bar
// tickets they make, lines served, dishes sold out.
#include "serveur/module.h"

#include "noyau/format.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <string>
#include <variant>

namespace essai::lieu {
namespace {

// This is the refusal text for an id that is not found, shared by every operation here.
const char* const kIntrouvable = "Introuvable : l’écran n’est peut-être plus à jour.";
const char* const kEtatInvalideCuisine = "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.";

// A dish of the menu with its station, or nothing.
struct PlatTrouve {
    // This points into etat and stays usable only while the menu's arrays are not changed.
    Json* plat = nullptr;
    std::string poste;
    std::string categorie;
};

// Categories are scanned in order and the first match wins. An unknown id gives a null plat and
// empty strings, and a missing menu reads as empty because operator[] inserts null, which iterates
// as nothing.
PlatTrouve platParId(Json& etat, const std::string& id) {
    for (Json& categorie : etat["carte"]["categories"])
        if (Json* plat = parId(categorie["plats"], id)) return {plat, texte(categorie, "poste"), texte(categorie, "id")};
    return {};
}

// Every order of the day is searched in order, and commande, when given, receives the order that
// holds the line.
Json* ligneParId(Json& etat, const std::string& id, Json** commande = nullptr) {
    for (Json& c : etat["commandes"])
        if (Json* ligne = parId(c["lignes"], id)) {
            if (commande) *commande = &c;
            return ligne;
        }
    return nullptr;
}

// A ticket's line: its lines come from its own order, looked at first; the whole day's orders are
// searched only for a line not found there.
const Json* ligneDuTicket(Json& etat, const Json* commande, const Json& id) {
    // A non-string id becomes an empty key.
    const std::string cle = id.is_string() ? id.get<std::string>() : std::string();
    if (commande && commande->contains("lignes"))
        if (const Json* ligne = parId((*commande)["lignes"], cle)) return ligne;
    return ligneParId(etat, cle);
}

// Counters live in etat["compteurs"]. A missing or non-integer counter counts from 0, so the first
// call returns 1 and the next one 2.
long long suivant(Json& etat, const char* compteur) {
    Json& n = etat["compteurs"][compteur];
    n = (n.is_number_integer() ? n.get<long long>() : 0) + 1;
    return n.get<long long>();
}

// One line of "commande.envoyer" priced from the menu, or the refusal that stops the order.
std::variant<Json, Json> ligneDe(Json& etat, const Json& demande, const std::string& maintenant) {
    // Both alternatives are Json, so in_place_index picks the slot: index 0 is the priced line and
    // index 1 is a refusal.
    const auto refus = [](const char* code, const char* message) { return std::variant<Json, Json>(std::in_place_index<1>, refusee(code, message)); };
    const std::string id = texte(demande, "id");
    const long long quantite = entier(demande, "quantite");
    const PlatTrouve trouve = platParId(etat, texte(demande, "plat"));
    // Id and quantity (1 to 999) are checked before the dish lookup, so a bad quantity on an
    // unknown dish is refused as donnees_invalides.
    if (id.empty() || quantite < 1 || quantite > 999) return refus("donnees_invalides", "Données invalides.");
    if (!trouve.plat) return refus("introuvable", kIntrouvable);
    const Json& plat = *trouve.plat;
    if (plat.value("epuise", false)) return refus("plat_epuise", "Ce plat est épuisé.");

    // The price of the moment: the timed offers running now lower it.
    long long unitaire = prixDuMoment(etat, plat, trouve.categorie, maintenant);
    // For a dish whose price is entered, the client's price replaces the moment's price, offers
    // included.
    if (plat.value("prix_a_saisir", false)) {
        unitaire = entier(demande, "prix");
        if (unitaire < 1) return refus("prix_a_saisir", "Indiquez le prix de ce plat (prix selon la taille).");
    }
    const long long poids = entier(demande, "poids_g");
    // For a weighed dish the weighed price replaces any earlier one. At 12000 per kg and 333 g:
    // 3996000 + 2500 = 3998500, divided by 5000 gives 799, times 5 gives 3995.
    if (plat.value("vendu_au_poids", false)) {
        if (poids < 1 || poids > 999999) return refus("donnees_invalides", "Données invalides.");
        // The price per kilogram for the weight, to the nearest 5 F.
        unitaire = (entier(plat, "prix") * poids + 2500) / 5000 * 5;
    }

    // Options: each one of the dish and orderable, each group within its bounds.
    const Json choisies = demande.value("options", Json::array());
    // An absent options field means none, but a present one must be an array.
    if (!choisies.is_array()) return refus("option_invalide", "Choisissez les options demandées.");
    Json noms = Json::array();
    // Each chosen option found in a group adds its supplement to the unit price and its name to
    // noms.
    for (const Json& groupe : plat.value("groupes_options", Json::array())) {
        long long nombre = 0;
        for (const Json& option : groupe.value("options", Json::array())) {
            // Options are matched by comparing the Json id values, so "3" and 3 do not match.
            if (std::find(choisies.begin(), choisies.end(), option.value("id", Json())) == choisies.end()) continue;
            if (!option.value("disponible", true)) return refus("option_invalide", "Choisissez les options demandées.");
            ++nombre;
            unitaire += entier(option, "supplement");
            noms.push_back(texte(option, "nom"));
        }
        // Each group needs at least choix_min options and at most choix_max, where choix_max falls
        // back to 1 and is never taken below 1.
        if (nombre < entier(groupe, "choix_min") || nombre > std::max(1LL, entier(groupe, "choix_max", 1)))
            return refus("option_invalide", "Choisissez les options demandées.");
    }
    // Each chosen id must have matched exactly one option: ["a","a"] matches one option and gives
    // 1 ≠ 2, and an id unknown to the dish adds no name.
    if (static_cast<size_t>(noms.size()) != choisies.size())
        return refus("option_invalide", "Choisissez les options demandées.");

    // The line keeps option names for display and the chosen ids as sent, with montant = unit
    // price × quantity and no discount yet.
    Json ligne{{"id", id},
               {"plat", texte(plat, "id")},
               {"nom_plat", texte(plat, "nom")},
               {"quantite", quantite},
               {"options", std::move(noms)},
               {"options_ids", choisies},
               {"note", texte(demande, "note")},
               {"prix_unitaire", unitaire},
               {"montant", unitaire * quantite},
               {"remise", 0},
               {"statut", "envoyee"},
               {"poste", trouve.poste},
               {"payee", false}};
    // poids_g is stored whenever the request gave a positive one, even for a dish not sold by
    // weight.
    if (poids > 0) ligne["poids_g"] = poids;
    return std::variant<Json, Json>(std::in_place_index<0>, std::move(ligne));
}

// Every line is priced and checked before the order is numbered, so one refused line rejects the
// whole order and no number or ticket is used up.
Json envoyer(Operation& op) {
    const std::string id = texte(op.donnees, "commande");
    const std::string type = texte(op.donnees, "type");
    const std::string session = texte(op.donnees, "session");
    const Json demandes = op.donnees.value("lignes", Json());
    if (id.empty() || (type != "sur_place" && type != "comptoir" && type != "emporter") || !demandes.is_array() ||
        demandes.empty())
        return refusee("donnees_invalides", "Données invalides.");
    // An order id that is already recorded is refused as a state error.
    if (parId(op.etat["commandes"], id)) return refusee("etat_invalide", kEtatInvalideCuisine);
    // Only on-site orders need an existing session that is not closed; counter and takeaway orders
    // may have no session.
    if (type == "sur_place") {
        const Json* s = parId(op.etat["sessions"], session);
        if (!s) return refusee("introuvable", kIntrouvable);
        if (texte(*s, "etat") == "fermee") return refusee("etat_invalide", kEtatInvalideCuisine);
    }
    Json lignes = Json::array();
    for (const Json& demande : demandes) {
        auto ligne = ligneDe(op.etat, demande, op.maintenant);
        if (ligne.index() == 1) return std::get<1>(ligne);
        // A line id must be new across the day's orders and within this order.
        if (ligneParId(op.etat, texte(std::get<0>(ligne), "id")) || parId(lignes, texte(std::get<0>(ligne), "id")))
            return refusee("donnees_invalides", "Données invalides.");
        lignes.push_back(std::move(std::get<0>(ligne)));
    }

    // One counter numbers every type of order, so the third order of the day, if it is takeaway,
    // becomes "E-3".
    const long long numero = suivant(op.etat, "commande");
    Json commande{{"id", id},
                  {"type", type},
                  {"numero", (type == "emporter" ? "E-" : "C-") + std::to_string(numero)},
                  {"statut", "envoyee"},
                  {"note_cuisine", op.donnees.value("note_cuisine", Json())},
                  {"cree_le", op.maintenant},
                  {"auteur", op.enveloppe.value("auteur", Json())},
                  {"lignes", lignes}};
    if (!session.empty()) commande["session"] = session;
    // These fields are copied only when the request carries them.
    for (const char* cle : {"prenom_client", "whatsapp_client", "payer_avant_envoi"})
        if (op.donnees.contains(cle)) commande[cle] = op.donnees[cle];
    op.etat["commandes"].push_back(commande);
    // The order is recorded first, then tickets are cut from its lines.
    envoyerEnCuisine(op.etat, commande, op.maintenant);
    return accepteeAvec({{"commande", {{"id", id}, {"numero", commande["numero"]}}}});
}

// Every id is checked before any line changes, so one unknown or finished line leaves all of them
// untouched.
Json servir(Operation& op) {
    const Json ids = op.donnees.value("lignes", Json());
    if (!ids.is_array() || ids.empty()) return refusee("donnees_invalides", "Données invalides.");
    std::vector<Json*> lignes;
    for (const Json& id : ids) {
        Json* ligne = ligneParId(op.etat, id.is_string() ? id.get<std::string>() : std::string());
        if (!ligne) return refusee("introuvable", kIntrouvable);
        const std::string statut = texte(*ligne, "statut");
        if (statut != "envoyee" && statut != "en_preparation" && statut != "prete")
            return refusee("etat_invalide", kEtatInvalideCuisine);
        lignes.push_back(ligne);
    }
    for (Json* ligne : lignes) {
        (*ligne)["statut"] = "servie";
        (*ligne)["servie_le"] = op.maintenant;
    }
    // Tickets whose lines are now all finished are handed over.
    rangerTickets(op.etat);
    return acceptee();
}

Json statutTicket(Operation& op) {
    // These are the only ticket statuses accepted.
    static const std::vector<std::string> statuts{"nouveau", "en_preparation", "pret", "remis"};
    Json* ticket = parId(op.etat["tickets"], texte(op.donnees, "ticket"));
    const std::string statut = texte(op.donnees, "statut");
    if (!ticket) return refusee("introuvable", kIntrouvable);
    if (std::find(statuts.begin(), statuts.end(), statut) == statuts.end())
        return refusee("donnees_invalides", "Données invalides.");
    (*ticket)["statut"] = statut;
    // nouveau and remis change only the ticket. en_preparation and pret carry down as
    // en_preparation or prete, but only to lines still sent or in preparation, so a served line
    // never moves back.
    const char* statutLigne = statut == "en_preparation" ? "en_preparation" : statut == "pret" ? "prete" : nullptr;
    for (const Json& id : (*ticket)["lignes"]) {
        Json* ligne = ligneParId(op.etat, id.is_string() ? id.get<std::string>() : std::string());
        // A line that no longer exists reads as an empty status and is skipped.
        const std::string avant = ligne ? texte(*ligne, "statut") : std::string();
        if (statutLigne && (avant == "envoyee" || avant == "en_preparation")) (*ligne)["statut"] = statutLigne;
    }
    return acceptee();
}

// The kitchen cannot make these lines: the waiter is told by a "plat_epuise" alert of "/salle".
Json signalerEpuisees(Operation& op) {
    // Only lines still in the envoyee status can be flagged. Their status stays as it is, and the
    // flags and time are added after every id has been checked.
    const Json ids = op.donnees.value("lignes", Json());
    if (!ids.is_array() || ids.empty()) return refusee("donnees_invalides", "Données invalides.");
    std::vector<Json*> lignes;
    for (const Json& id : ids) {
        Json* ligne = ligneParId(op.etat, id.is_string() ? id.get<std::string>() : std::string());
        if (!ligne) return refusee("introuvable", kIntrouvable);
        if (texte(*ligne, "statut") != "envoyee") return refusee("etat_invalide", kEtatInvalideCuisine);
        lignes.push_back(ligne);
    }
    for (Json* ligne : lignes) {
        (*ligne)["signalee_epuisee"] = true;
        (*ligne)["signalee_le"] = op.maintenant;
    }
    return acceptee();
}

// Setting the flag is the same for both operations, and repeating one changes nothing.
Json epuiser(Operation& op, bool epuise) {
    const PlatTrouve trouve = platParId(op.etat, texte(op.donnees, "plat"));
    if (!trouve.plat) return refusee("introuvable", kIntrouvable);
    (*trouve.plat)["epuise"] = epuise;
    return acceptee();
}

// A line as the board shows it: a weighed dish's weight comes first among its options, written as
// the order screen writes it, as the cook needs it to make the portion.
Json ligneEnCuisine(const Json& ligne) {
    // The copy leaves the stored line's options untouched; a weight of 750 g is put first,
    // formatted, ahead of the chosen options.
    Json copie = ligne;
    if (const long long poids = entier(ligne, "poids_g"); poids > 0) {
        Json options = Json::array({format::poids(poids)});
        for (const Json& option : ligne.value("options", Json::array()))
            options.push_back(option);
        copie["options"] = std::move(options);
    }
    return copie;
}

// GET /cuisine/tickets[?poste=cuisine|bar]: the tickets still on the board, lines joined.
Json tickets(const Lecture& l) {
    // An empty poste shows both stations.
    const std::string poste = l.parametre("poste");
    Json& etat = const_cast<Json&>(l.etat);
    Json liste = Json::array();
    for (const Json& ticket : l.etat["tickets"]) {
        // Tickets already handed over are hidden from the board.
        if (texte(ticket, "statut") == "remis" || (!poste.empty() && texte(ticket, "poste") != poste)) continue;
        const Json* commande = parId(l.etat["commandes"], texte(ticket, "commande"));
        // A ticket whose order cannot be found is left out.
        if (!commande) continue;
        Json table;
        // The table name is looked up through the session's table in every zone, with the last
        // match winning; an order with no session gets a null table.
        if (const Json* session = parId(l.etat["sessions"], texte(*commande, "session")))
            for (const Json& zone : l.etat["salle"]["zones"])
                if (const Json* t = parId(zone["tables"], texte(*session, "table"))) table = texte(*t, "nom_affiche");
        Json lignes = Json::array();
        for (const Json& id : ticket["lignes"])
            if (const Json* ligne = ligneDuTicket(etat, commande, id)) lignes.push_back(ligneEnCuisine(*ligne));
        // Late after 15 minutes in the kitchen or at the bar, until it is ready.
        const QDateTime cree = QDateTime::fromString(QString::fromStdString(texte(ticket, "cree_le")), Qt::ISODate);
        const QDateTime maintenant = QDateTime::fromString(QString::fromStdString(l.maintenant), Qt::ISODate);
        const std::string statut = texte(ticket, "statut");
        // A ticket created at 12:00:00 is late at 12:15:01 (901 s > 900) but not at 12:15:00, and
        // an unparsable date never makes it late.
        const bool enRetard = (statut == "nouveau" || statut == "en_preparation") && cree.isValid() &&
                              maintenant.isValid() && cree.secsTo(maintenant) > 15 * 60;
        liste.push_back({{"id", ticket["id"]},
                         {"statut", ticket["statut"]},
                         {"en_retard", enRetard},
                         {"session", commande->value("session", Json())},
                         {"commande", ticket["commande"]},
                         {"table", table},
                         {"numero", (*commande)["numero"]},
                         {"note_cuisine", commande->value("note_cuisine", Json())},
                         {"cree_le", ticket["cree_le"]},
                         {"poste", ticket["poste"]},
                         {"lignes", std::move(lignes)}});
    }
    return liste;
}

// The menu path only answers for the venue's own short name; any other path gives nothing here.
std::optional<Json> lireCuisine(const Lecture& l) {
    const auto& s = l.segments;
    if (s.size() == 2 && s[0] == "menus" && s[1] == texte(l.etat["configuration"]["etablissement"], "nom_court"))
        return carteDuMoment(l.etat, l.maintenant);
    if (s == std::vector<std::string>{"cuisine", "tickets"}) return tickets(l);
    return std::nullopt;
}

// Operation types not listed here give nothing, meaning this module does not handle them.
std::optional<Json> appliquerCuisine(Operation& op) {
    if (op.type == "commande.envoyer") return envoyer(op);
    if (op.type == "ligne.servir") return servir(op);
    if (op.type == "ticket.statut") return statutTicket(op);
    if (op.type == "ligne.signaler_epuisee") return signalerEpuisees(op);
    if (op.type == "plat.epuise") return epuiser(op, true);
    if (op.type == "plat.disponible") return epuiser(op, false);
    return std::nullopt;
}

} // namespace

// A ticket is handed over once each of its lines is servie, annulee or epuisee. A line that is not
// found counts as unfinished, and a ticket with no lines is handed over at once because fini
// starts true.
void rangerTickets(Json& etat) {
    for (Json& ticket : etat["tickets"]) {
        // This only ever hands tickets over: one handed over already is left as it is, so the day's
        // earlier tickets cost nothing to each operation.
        if (texte(ticket, "statut") == "remis") continue;
        const Json* commande = parId(etat["commandes"], texte(ticket, "commande"));
        bool fini = true;
        for (const Json& id : ticket["lignes"]) {
            const Json* ligne = ligneDuTicket(etat, commande, id);
            const std::string statut = ligne ? texte(*ligne, "statut") : std::string();
            fini = fini && (statut == "servie" || statut == "annulee" || statut == "epuisee");
        }
        if (fini) ticket["statut"] = "remis";
    }
}

void envoyerEnCuisine(Json& etat, const Json& commande, const std::string& maintenant) {
    // One ticket per station, in the order of the lines.
    const Json& lignes = commande["lignes"];
    std::vector<std::string> postes;
    for (const Json& ligne : lignes)
        if (std::find(postes.begin(), postes.end(), texte(ligne, "poste")) == postes.end())
            postes.push_back(texte(ligne, "poste"));
    for (const std::string& poste : postes) {
        Json ids = Json::array();
        for (const Json& ligne : lignes)
            if (texte(ligne, "poste") == poste) ids.push_back(ligne["id"]);
        etat["tickets"].push_back({{"id", "k-" + std::to_string(suivant(etat, "ticket"))},
                                   {"commande", commande["id"]},
                                   {"poste", poste},
                                   {"statut", "nouveau"},
                                   {"cree_le", maintenant},
                                   {"lignes", std::move(ids)}});
    }
}

// The module pairs the reader for menu and board paths with the applier for kitchen operations.
const Module cuisine{lireCuisine, appliquerCuisine};

} // namespace essai::lieu
