// The staff modules: the customers' conversations of takeaway orders, the time clock, table
// reservations, home deliveries, purchase orders and goods reception, and the staff's stock read.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cmath>

namespace essai::lieu {
namespace {

using Segments = std::vector<std::string>;

// Parses an ISO 8601 text; an unreadable text gives an invalid QDateTime, which callers either
// test with isValid or let fail the comparisons that follow.
QDateTime instant(const std::string& iso) {
    return QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
}

// The Benin day (UTC+1) of an ISO 8601 instant, empty when it cannot be read.
std::string jourDe(const std::string& iso) {
    const QDateTime t = instant(iso);
    // The venue's day is taken at a fixed one-hour offset from UTC, with no daylight saving. For
    // example, 23:30 UTC becomes 00:30 and so falls on the next day.
    return t.isValid() ? t.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString() : std::string();
}

// Minutes since midnight, Benin time.
long long minuteDuJour(const std::string& iso) {
    // The same one-hour shift as jourDe, reduced to minutes. For example, 08:20 UTC is 09:20
    // locally, which gives 9 × 60 + 20 = 560.
    const QTime h = instant(iso).toUTC().addSecs(3600).time();
    return h.hour() * 60 + h.minute();
}

const Json* membreDe(const Json& etat, const std::string& id) {
    // Looks the id up among the team's members; nullptr when no member has it.
    return parId(etat["equipe"]["membres"], id);
}

std::string roleDeModules(const Json& etat, const std::string& id) {
    // An unknown author gets an empty role, which no roleParmi list holds, so such operations end
    // in "droits_insuffisants".
    const Json* m = membreDe(etat, id);
    return m ? texte(*m, "role") : std::string();
}

// Exact, case-sensitive match against each role allowed.
bool roleParmi(const std::string& role, std::initializer_list<const char*> roles) {
    for (const char* r : roles)
        if (role == r) return true;
    return false;
}

Json& listeModules(Json& etat, const char* cle) {
    // Turns a missing or non-array entry into an empty array, so later push_back and loops never
    // meet null or an object. This means even a lookup through it creates the key in the state.
    Json& l = etat[cle];
    if (!l.is_array()) l = Json::array();
    return l;
}

// ---- Time clock -------------------------------------------------------------------------------

// A member's day as the clockings of that day leave it.
struct Journee {
    // One of "absent", "present", "en_pause" or "parti", following the transitions that pointer
    // allows.
    std::string etat = "absent";
    // The instant of the latest arrival of the day.
    std::string arrivee;
    // Working minutes of the closed stretches only; a stretch still open is not counted.
    long long minutes = 0;
};

Journee journee(const Json& etat, const std::string& membre, const std::string& jour) {
    // Replays the member's clockings for that day in the order they were stored. Each pause or
    // departure closes the open stretch. For example, arrival 09:00, pause 12:00 (+180), return
    // 13:00, departure 17:00 (+240) gives "parti" with 420 minutes.
    Journee j;
    std::string depuis; // start of the current working stretch
    const auto compter = [&](const std::string& fin) {
        // With no open stretch (a departure straight after a pause), nothing is added. Clearing
        // depuis stops the same stretch from being counted twice.
        if (depuis.empty()) return;
        // secsTo over 60 truncates to whole minutes; a negative gap counts as zero.
        j.minutes += std::max<long long>(0, instant(depuis).secsTo(instant(fin)) / 60);
        depuis.clear();
    };
    for (const Json& p : etat.value("pointages", Json::array())) {
        if (texte(p, "membre") != membre || jourDe(texte(p, "le")) != jour) continue;
        const std::string type = texte(p, "type"), le = texte(p, "le");
        if (type == "arrivee") {
            // A second arrival after a departure keeps the earlier minutes, so split shifts add
            // up. On the first arrival the state is still "absent" and the minutes are already
            // zero.
            if (j.etat != "parti") j.minutes = 0;
            j.etat = "present";
            j.arrivee = le;
            depuis = le;
        } else if (type == "pause") {
            compter(le);
            j.etat = "en_pause";
        } else if (type == "retour") {
            j.etat = "present";
            depuis = le;
        } else if (type == "depart") {
            compter(le);
            j.etat = "parti";
        }
    }
    return j;
}

// The planned start "HH:MM" of a member's day: the owner's slot of that day when there is one,
// else the venue's everyday start.
std::string debutPrevu(const Json& etat, const std::string& membre, const std::string& jour) {
    // The first slot in "creneaux" for that member and day wins. Otherwise the "planning" object,
    // keyed by member id, gives the everyday start. The result is empty when neither has one.
    for (const Json& c : etat.value("creneaux", Json::array()))
        if (texte(c, "membre") == membre && texte(c, "date") == jour) return texte(c, "debut");
    return texte(etat.value("planning", Json::object()), membre.c_str());
}

// Lateness of an arrival at `le` against the planned start "HH:MM" (none when on time or unplanned).
std::optional<long long> retard(const Json& etat, const std::string& membre, const std::string& le) {
    const std::string debut = debutPrevu(etat, membre, jourDe(le));
    // An empty or malformed start makes prevu invalid, and then no lateness is reported.
    const QTime prevu = QTime::fromString(QString::fromStdString(debut), "HH:mm");
    if (!prevu.isValid()) return std::nullopt;
    // Only the time of day is compared. For example, a planned 09:00 (540) and an arrival at 560
    // give 20 minutes late. An arrival at exactly 09:00 gives 0, which counts as on time.
    const long long ecart = minuteDuJour(le) - (prevu.hour() * 60 + prevu.minute());
    return ecart > 0 ? std::optional<long long>(ecart) : std::nullopt;
}

Json pointagesLus(const Lecture& l) {
    // Builds one line per team member for the current local day. Members who have not clocked in
    // still appear, as "absent".
    const std::string jour = jourDe(l.maintenant);
    Json lignes = Json::array();
    for (const Json& membre : l.etat["equipe"]["membres"]) {
        const std::string id = texte(membre, "id");
        const Journee j = journee(l.etat, id, jour);
        Json ligne{{"membre", {{"id", id}, {"nom_affiche", membre.value("nom_affiche", "")}, {"role", membre.value("role", "")}}},
                   {"etat", j.etat}};
        if (!texte(membre, "poste").empty()) ligne["membre"]["poste"] = membre["poste"];
        if (!j.arrivee.empty()) ligne["arrivee"] = j.arrivee;
        // Minutes are given only once the member has left, because journee does not count the open
        // stretch.
        if (j.etat == "parti") ligne["minutes"] = j.minutes;
        const std::string debut = debutPrevu(l.etat, id, jour);
        if (!debut.empty()) ligne["prevu"] = {{"debut", debut}};
        // Lateness is measured from the latest arrival of the day.
        const auto r = j.arrivee.empty() ? std::nullopt : retard(l.etat, id, j.arrivee);
        ligne["en_retard"] = r.has_value();
        if (r) ligne["retard_min"] = *r;
        // A departure never clocked on an earlier day.
        std::string dernier;
        // Days in "YYYY-MM-DD" form sort as text in date order. Stored order decides which
        // clocking is the last of the earlier days.
        for (const Json& p : l.etat.value("pointages", Json::array()))
            if (texte(p, "membre") == id && jourDe(texte(p, "le")) < jour) dernier = texte(p, "type");
        // True when the member's last clocking before today is anything but a departure, for
        // example an arrival with no departure yesterday.
        ligne["depart_manquant"] = !dernier.empty() && dernier != "depart";
        lignes.push_back(ligne);
    }
    return lignes;
}

std::optional<Json> pointer(Operation& op) {
    const std::string id = texte(op.donnees, "pointage"), type = texte(op.donnees, "type");
    // A clocking whose id is already stored is accepted again without a second entry, so a resent
    // operation changes nothing.
    for (const Json& p : listeModules(op.etat, "pointages"))
        if (texte(p, "id") == id) return acceptee();
    // Without "membre" in the data, the author clocks for themself.
    const std::string membre = texte(op.donnees, "membre").empty() ? texte(op.enveloppe, "auteur")
                                                                    : texte(op.donnees, "membre");
    const Json* m = membreDe(op.etat, membre);
    if (id.empty() || !m) return refusee("membre_inconnu", "Ce membre n’est pas dans l’équipe.");
    const std::string etat = journee(op.etat, membre, jourDe(op.maintenant)).etat;
    // The allowed transitions: arrive when absent or gone, pause only while present, return only
    // from a pause, leave while present or on pause. Any other type is refused.
    const bool permis = type == "arrivee"  ? etat == "absent" || etat == "parti"
                        : type == "pause"  ? etat == "present"
                        : type == "retour" ? etat == "en_pause"
                        : type == "depart" ? etat == "present" || etat == "en_pause"
                                           : false;
    if (!permis)
        return refusee("etat_invalide",
                       "Ce pointage ne va pas avec l’état de " + texte(*m, "nom_affiche") + " : rafraîchissez l’écran.");
    // The stored instant is the server's time, not the device's.
    listeModules(op.etat, "pointages").push_back({{"id", id}, {"membre", membre}, {"type", type}, {"le", op.maintenant}});
    // Only an arrival reports lateness back, so the device can show it at once.
    if (type != "arrivee") return acceptee();
    const auto r = retard(op.etat, membre, op.maintenant);
    Json pointage{{"en_retard", r.has_value()}};
    if (r) pointage["retard_min"] = *r;
    return accepteeAvec({{"pointage", pointage}});
}

// ---- Reservations -----------------------------------------------------------------------------

Json tableDe(const Json& etat, const std::string& id) {
    // The table is searched in every zone. The result is a copy {id, nom}, so a reservation keeps
    // the name it had when booked; null when no zone holds the id.
    for (const Json& zone : etat["salle"].value("zones", Json::array()))
        for (const Json& table : zone.value("tables", Json::array()))
            if (texte(table, "id") == id) return {{"id", id}, {"nom", table.value("nom_affiche", "")}};
    return nullptr;
}

Json reservationsLues(const Lecture& l) {
    // Keeps the reservations whose local day equals the "date" parameter, then sorts them by time.
    // The stable sort keeps stored order for equal times.
    const std::string jour = l.parametre("date");
    Json jourListe = Json::array();
    for (const Json& r : l.etat.value("reservations", Json::array()))
        if (jourDe(texte(r, "date_heure")) == jour) jourListe.push_back(r);
    std::stable_sort(jourListe.begin(), jourListe.end(), [](const Json& a, const Json& b) {
        return instant(texte(a, "date_heure")) < instant(texte(b, "date_heure"));
    });
    return jourListe;
}

std::optional<Json> reserver(Operation& op) {
    const Json& d = op.donnees;
    // "reservation.enregistrer" creates a reservation; any other type that reaches here changes
    // the status of one.
    if (op.type == "reservation.enregistrer") {
        const std::string id = texte(d, "reservation");
        // A known id is accepted again with no change, so a resent creation adds no duplicate.
        if (parId(listeModules(op.etat, "reservations"), id)) return acceptee();
        if (id.empty() || texte(d, "nom_client").empty())
            return refusee("reservation_invalide", "Donnez le nom du client.");
        if (!instant(texte(d, "date_heure")).isValid())
            return refusee("reservation_invalide", "L’heure de la réservation est illisible.");
        if (entier(d, "couverts") < 1) return refusee("reservation_invalide", "Donnez le nombre de couverts.");
        // A table is optional: an absent or non-text "table" leaves it null. A text id that
        // matches no table is refused just below.
        Json table = d.contains("table") && d["table"].is_string() ? tableDe(op.etat, d["table"].get<std::string>())
                                                                   : Json();
        if (d.contains("table") && d["table"].is_string() && table.is_null())
            return refusee("table_inconnue", "Cette table n’existe plus.");
        listeModules(op.etat, "reservations")
            .push_back({{"id", id},
                        {"statut", "confirmee"},
                        {"date_heure", d["date_heure"]},
                        {"nom_client", d["nom_client"]},
                        {"couverts", entier(d, "couverts")},
                        {"table", table},
                        {"telephone_client", texte(d, "telephone_client")},
                        {"note", texte(d, "note")}});
        return acceptee();
    }
    Json* r = parId(listeModules(op.etat, "reservations"), texte(d, "reservation"));
    if (!r) return refusee("introuvable", "Cette réservation n’existe plus.");
    const std::string statut = texte(d, "statut");
    // Only the three outcomes are accepted as targets; "confirmee" is only set at creation.
    if (statut != "arrivee" && statut != "absente" && statut != "annulee")
        return refusee("statut_invalide", "Statut inconnu.");
    // Asking again for the status already held is accepted, so a resent change passes. Any other
    // change away from "confirmee" is refused, which makes the three outcomes final.
    if (texte(*r, "statut") == statut) return acceptee();
    if (texte(*r, "statut") != "confirmee")
        return refusee("etat_invalide", "Cette réservation n’est plus attendue.");
    (*r)["statut"] = statut;
    return acceptee();
}

// ---- Home deliveries --------------------------------------------------------------------------

Json livraisonsLues(const Json& etat) {
    Json lues = Json::array();
    for (const Json& l : etat.value("livraisons", Json::array())) {
        // Each delivery is returned as a copy. The stored order id is swapped for its number and
        // customer first name, and the driver id for the driver's display name; each is null when
        // no longer found.
        Json lu = l;
        const Json* commande = parId(etat["commandes"], texte(l, "commande"));
        lu["commande"] = commande ? Json{{"numero", (*commande).value("numero", Json())},
                                         {"prenom_client", (*commande).value("prenom_client", Json())}}
                                  : Json();
        const Json* livreur = membreDe(etat, texte(l, "livreur"));
        lu["livreur"] = livreur ? Json{{"nom_affiche", (*livreur).value("nom_affiche", Json())}} : Json();
        lues.push_back(lu);
    }
    return lues;
}

std::optional<Json> livrer(Operation& op) {
    // Servers, cashiers, managers and the owner may handle deliveries; any other role is refused
    // before any check of the data.
    if (!roleParmi(roleDeModules(op.etat, texte(op.enveloppe, "auteur")), {"serveur", "caissier", "gerant", "patron"}))
        return refusee("droits_insuffisants", "Vous n’avez pas le droit de faire cela.");
    const Json& d = op.donnees;
    if (op.type == "livraison.preparer") {
        const std::string id = texte(d, "livraison");
        // A known delivery id is accepted again with no change.
        if (parId(listeModules(op.etat, "livraisons"), id)) return acceptee();
        if (id.empty() || !parId(op.etat["commandes"], texte(d, "commande")))
            return refusee("commande_inconnue", "Cette commande n’existe plus.");
        if (texte(d, "adresse").empty()) return refusee("adresse_manquante", "Donnez l’adresse de livraison.");
        listeModules(op.etat, "livraisons")
            .push_back({{"id", id},
                        {"statut", "a_livrer"},
                        {"commande", texte(d, "commande")},
                        {"livreur", d.contains("livreur") && d["livreur"].is_string() ? d["livreur"] : Json()},
                        {"adresse", texte(d, "adresse")},
                        {"quartier", texte(d, "quartier")},
                        {"telephone_client", texte(d, "telephone_client")},
                        {"note", texte(d, "note")},
                        {"cree_le", op.maintenant}});
        return acceptee();
    }
    Json* l = parId(listeModules(op.etat, "livraisons"), texte(d, "livraison"));
    if (!l) return refusee("introuvable", "Cette livraison n’existe plus.");
    const std::string de = texte(*l, "statut"), vers = texte(d, "statut");
    // Setting the status the delivery already has is accepted, so a resent change passes.
    if (de == vers) return acceptee();
    // A delivery goes "a_livrer" → "en_route" → "livree" or "echec", and a failed one may set out
    // again. "livree" is final.
    const bool permis = (vers == "en_route" && (de == "a_livrer" || de == "echec")) ||
                        ((vers == "livree" || vers == "echec") && de == "en_route");
    if (!permis) return refusee("etat_invalide", "Cette livraison a déjà changé : rafraîchissez l’écran.");
    (*l)["statut"] = vers;
    return acceptee();
}

// ---- Purchase orders and goods reception --------------------------------------------------------

// The orders still waiting for goods.
Json bonsLus(const Json& etat) {
    Json bons = Json::array();
    // Orders fully received or cancelled are left out; "envoye" and "recu_partiel" stay listed.
    for (const Json& b : etat.value("bons_commande", Json::array()))
        if (texte(b, "statut") != "recu" && texte(b, "statut") != "annule") bons.push_back(b);
    return bons;
}

std::optional<Json> recevoir(Operation& op) {
    // Unlike deliveries, servers may not record goods received.
    if (!roleParmi(roleDeModules(op.etat, texte(op.enveloppe, "auteur")), {"caissier", "gerant", "patron"}))
        return refusee("droits_insuffisants", "Vous n’avez pas le droit de faire cela.");
    const Json& d = op.donnees;
    const std::string id = texte(d, "reception");
    // A reception id already stored is accepted again, so the stock is not counted twice.
    for (const Json& r : listeModules(op.etat, "receptions"))
        if (texte(r, "id") == id) return acceptee();
    const Json lignes = d.value("lignes", Json::array());
    if (id.empty() || !lignes.is_array() || lignes.empty())
        return refusee("reception_vide", "Donnez la quantité reçue d’au moins un produit.");
    // Every line is checked before anything is written, so a refusal leaves the stock, the order
    // and the movements unchanged.
    for (const Json& ligne : lignes) {
        if (!parId(op.etat["stock"], texte(ligne, "produit")))
            return refusee("produit_inconnu", "Ce produit n’est plus suivi.");
        if (entier(ligne, "quantite") < 1) return refusee("quantite_invalide", "La quantité doit être d’au moins 1.");
    }
    Json* bon = parId(listeModules(op.etat, "bons_commande"), texte(d, "bon"));
    // The purchase order is optional, but one that is named must exist.
    if (!texte(d, "bon").empty() && !bon) return refusee("bon_inconnu", "Ce bon de commande n’existe plus.");
    const std::string auteur = texte(op.enveloppe, "auteur");
    for (const Json& ligne : lignes) {
        const std::string produit = texte(ligne, "produit");
        const long long quantite = entier(ligne, "quantite");
        // Each line adds one "entree" movement of stock in the author's name.
        Json mouvement{{"produit", produit}, {"type", "entree"}, {"quantite", quantite}, {"le", op.maintenant},
                       {"membre", auteur}};
        if (!texte(d, "note").empty()) mouvement["note"] = d["note"];
        listeModules(op.etat, "mouvements_stock").push_back(mouvement);
        if (const long long cout = entier(ligne, "cout_total"); cout > 0)
            (*parId(op.etat["stock"], produit))["prix_achat"] = (cout + quantite / 2) / quantite;
        if (bon)
            for (Json& l : (*bon)["lignes"])
                if (texte(l, "produit") == produit) l["quantite_recue"] = entier(l, "quantite_recue") + quantite;
    }
    if (bon) {
        bool complet = true;
        // The order counts as received only when every line has reached its quantity. With the
        // seed, beer at 24/24 but sodabi at 0/5 still gives "recu_partiel".
        for (const Json& l : (*bon)["lignes"])
            complet = complet && entier(l, "quantite_recue") >= entier(l, "quantite");
        (*bon)["statut"] = complet ? "recu" : "recu_partiel";
    }
    // The reception is recorded last. Its id is what makes a resend a no-op.
    listeModules(op.etat, "receptions").push_back({{"id", id}, {"bon", d.value("bon", Json())}, {"le", op.maintenant}});
    return acceptee();
}

// ---- Customer messages ------------------------------------------------------------------------

std::optional<Json> repondre(Operation& op) {
    Json* fil = nullptr;
    // The conversation is found by its order id; if several match, the last one wins.
    for (Json& c : listeModules(op.etat, "conversations"))
        if (texte(c, "commande") == texte(op.donnees, "commande")) fil = &c;
    if (!fil) return refusee("introuvable", "Cette conversation n’existe plus.");
    if (op.type == "message.lire") {
        (*fil)["a_lire"] = 0;
        return acceptee();
    }
    const std::string id = texte(op.donnees, "message");
    // A message id already in the thread is accepted again. An empty id never matches, so a
    // message sent without one is never seen as a resend.
    for (const Json& m : (*fil)["messages"])
        if (!id.empty() && texte(m, "id") == id) return acceptee();
    if (texte(op.donnees, "texte").empty()) return refusee("message_vide", "Écrivez votre réponse.");
    // The reply carries the author's display name, empty when the author is not a team member.
    const Json* auteur = membreDe(op.etat, texte(op.enveloppe, "auteur"));
    (*fil)["messages"].push_back({{"id", id},
                                  {"de", "restaurant"},
                                  {"auteur", auteur ? texte(*auteur, "nom_affiche") : std::string()},
                                  {"texte", texte(op.donnees, "texte")},
                                  {"envoye_le", op.maintenant}});
    return acceptee();
}

// ---- The area ---------------------------------------------------------------------------------

std::optional<Json> lireModules(const Lecture& l) {
    const Segments& s = l.segments;
    // Paths are matched whole, segment by segment. Any other path returns nothing, so another area
    // can answer it.
    if (s == Segments{"equipe", "conversations"}) return l.etat.value("conversations", Json::array());
    if (s == Segments{"equipe", "pointages"}) return pointagesLus(l);
    if (s == Segments{"equipe", "reservations"}) return reservationsLues(l);
    if (s == Segments{"equipe", "livraisons"}) return livraisonsLues(l.etat);
    if (s == Segments{"equipe", "bons-commande"}) return bonsLus(l.etat);
    if (s == Segments{"stock"}) return stockLu(l.etat);
    return std::nullopt;
}

std::optional<Json> appliquerModules(Operation& op) {
    // Each operation type goes to its handler; a type not listed here returns nothing, leaving it
    // to another area.
    if (op.type == "pointage.enregistrer") return pointer(op);
    if (op.type == "reservation.enregistrer" || op.type == "reservation.statut") return reserver(op);
    if (op.type == "livraison.preparer" || op.type == "livraison.statut") return livrer(op);
    if (op.type == "stock.reception") return recevoir(op);
    if (op.type == "message.envoyer" || op.type == "message.lire") return repondre(op);
    return std::nullopt;
}

} // namespace

void messageClient(Json& etat, const std::string& message, const std::string& maintenant) {
    // When the state has no conversations yet, the null entry is turned into an array by
    // push_back, and a demo takeaway conversation is created.
    Json& conversations = etat["conversations"];
    if (conversations.empty())
        conversations.push_back({{"commande", "c-demo-emporter"},
                                 {"reference", "E-DEMO"},
                                 {"prenom_client", "Sènan"},
                                 {"messages", Json::array()},
                                 {"a_lire", 0},
                                 {"discussion", true}});
    // The customer's message always goes to the last conversation in the list.
    Json& fil = conversations.back();
    fil["messages"].push_back({{"de", "client"}, {"texte", message}, {"envoye_le", maintenant}});
    // Each customer message adds one to the unread count; "message.lire" sets it back to zero.
    fil["a_lire"] = entier(fil, "a_lire") + 1;
}

void semerModules(Json& etat, const std::string& maintenant) {
    // Koffi is expected at nine.
    etat["planning"] = {{"m-koffi", "09:00"}};
    etat["pointages"] = Json::array();
    // A table of six tonight at eight, Benin time.
    const QDateTime ceSoir(instant(maintenant).toUTC().addSecs(3600).date(), QTime(20, 0), QTimeZone(3600));
    etat["reservations"] = Json::array({{{"id", "r-graine-1"},
                                         {"statut", "confirmee"},
                                         {"date_heure", ceSoir.toString(Qt::ISODate).toStdString()},
                                         {"nom_client", "Famille Hounkpatin"},
                                         {"couverts", 6},
                                         {"table", tableDe(etat, "t-4")},
                                         {"telephone_client", "+22997445566"},
                                         {"note", "Anniversaire"}}});
    etat["livraisons"] = Json::array();
    etat["receptions"] = Json::array();
    // Beer ordered from the brewery, half of it delivered already.
    etat["bons_commande"] = Json::array(
        {{{"id", "bc-graine-1"},
          {"numero", "BC-12"},
          {"statut", "envoye"},
          {"fournisseur", {{"id", "f-brasserie"}, {"nom", "Brasserie du Bénin"}}},
          {"lignes", Json::array({{{"produit", "s-biere"}, {"quantite", 24}, {"quantite_recue", 10}},
                                  {{"produit", "s-sodabi"}, {"quantite", 5}, {"quantite_recue", 0}}})}}});
}

// Registers the area's read and operation handlers.
const Module modules{lireModules, appliquerModules};

} // namespace essai::lieu
