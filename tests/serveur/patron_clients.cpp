// The owner's customers on the venue's one state: the customer tabs the register opens and repays
// (list with its totals, search, detail with the movements, a new tab with a notebook debt, settings,
// a WhatsApp reminder, a write-off that lowers the balance the cashier sees) and the known customers
// built from the sales that carry a phone number.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <map>

namespace essai::lieu {
namespace {

using SegmentsPatronClients = std::vector<std::string>;

// Hands back the array stored under the key, first replacing a missing or non-array value with an
// empty array. Callers can then push without checking, but a wrong-typed value is discarded.
Json& listePatronClients(Json& etat, const char* cle) {
    if (!etat.contains(cle) || !etat[cle].is_array()) etat[cle] = Json::array();
    return etat[cle];
}

// Gives the display name of a team member, or an empty string when the id is empty, the team has
// no member list, or no member has that id. Callers use the empty result to leave out the "membre"
// field.
std::string nomMembrePatronClients(const Json& etat, const std::string& id) {
    if (id.empty() || !etat.contains("equipe") || !etat["equipe"].contains("membres")) return "";
    const Json* m = parId(etat["equipe"]["membres"], id);
    return m ? texte(*m, "nom_affiche") : std::string();
}

// The venue's default ceiling, with 25000 as the fallback passed to entier. It is used when a
// tab's ceiling is set to null.
long long plafondDefaut(const Json& etat) {
    return entier(etat["configuration"]["etablissement"], "ardoise_plafond_defaut", 25000);
}

// Blank means empty after trimming, so a name of only spaces is refused like a missing one.
bool vide(const std::string& t) {
    return QString::fromStdString(t).trimmed().isEmpty();
}

std::string sansBlancs(const std::string& t) {
    return QString::fromStdString(t).trimmed().toStdString();
}

// An event of the tabs for the venue's journal.
void noter(Json& etat, const std::string& maintenant, const char* type, const std::string& ardoise,
           std::optional<long long> montant = {}, const std::string& motif = {}) {
    // Event ids count the journal, so the fourth event gets "ae-4". The amount and the reason are
    // stored only when given.
    Json& evenements = listePatronClients(etat, "ardoises_evenements");
    Json e{{"id", "ae-" + std::to_string(evenements.size() + 1)}, {"type", type}, {"ardoise", ardoise},
           {"horodatage", maintenant}};
    if (montant) e["montant"] = *montant;
    if (!motif.empty()) e["motif"] = motif;
    evenements.push_back(std::move(e));
}

// ---- Tabs ------------------------------------------------------------------------------------

Json vueArdoise(const Json& a) {
    // The fields shared by the list and the detail. "actif" counts as true when the tab lacks it,
    // and "plus_ancienne_dette" is null when the key is absent.
    return Json{{"id", a["id"]},
                {"nom", texte(a, "nom")},
                {"telephone", texte(a, "telephone")},
                {"solde", entier(a, "solde")},
                {"plafond", entier(a, "plafond")},
                {"plus_ancienne_dette", a.contains("plus_ancienne_dette") ? a["plus_ancienne_dette"] : Json(nullptr)},
                {"actif", a.value("actif", true)}};
}

// Builds a tab's history from three sources. Credit sales are the payments made by tab, matched
// either on their "ardoise" field or on the id of a tab opened with the payment. Repayments come
// from the register's movements, with their amount made negative. The owner's own movements, such
// as a notebook debt or a write-off, are copied without their "ardoise" key.
Json mouvementsDe(const Json& etat, const std::string& id) {
    Json m = Json::array();
    for (const Json& p : etat.value("paiements", Json::array())) {
        if (texte(p, "moyen") != "ardoise") continue;
        const Json nouvelle = p.value("nouvelle_ardoise", Json());
        if (texte(p, "ardoise") != id && !(nouvelle.is_object() && texte(nouvelle, "id") == id)) continue;
        Json v{{"type", "dette"},
               {"type_libelle", "Vente à crédit"},
               {"le", texte(p, "enregistre_le")},
               {"montant", entier(p, "montant")}};
        if (const std::string membre = nomMembrePatronClients(etat, texte(p, "auteur")); !membre.empty()) v["membre"] = membre;
        m.push_back(std::move(v));
    }
    for (const Json& r : etat.value("mouvements", Json::array())) {
        if (texte(r, "type") != "remboursement" || texte(r, "ardoise") != id) continue;
        Json v{{"type", "remboursement"},
               {"type_libelle", "Remboursement"},
               {"le", texte(r, "enregistre_le")},
               {"montant", -entier(r, "montant")},
               {"moyen", texte(r, "moyen")}};
        if (!texte(r, "reference_sms").empty()) v["reference"] = texte(r, "reference_sms");
        if (const std::string membre = nomMembrePatronClients(etat, texte(r, "auteur")); !membre.empty()) v["membre"] = membre;
        m.push_back(std::move(v));
    }
    for (const Json& o : etat.value("ardoises_mouvements", Json::array()))
        if (texte(o, "ardoise") == id) {
            Json v = o;
            v.erase("ardoise");
            m.push_back(std::move(v));
        }
    // Newest first, by comparing the "le" strings, so the order holds only while timestamps share
    // one sortable text format. The stable sort keeps the source order for equal stamps.
    std::stable_sort(m.begin(), m.end(), [](const Json& a, const Json& b) { return texte(a, "le") > texte(b, "le"); });
    return m;
}

Json detailArdoise(const Json& etat, const Json& a) {
    Json v = vueArdoise(a);
    // When there is no "plafond_propre", the effective ceiling stands in for it. When neither
    // exists, the value is null.
    v["plafond_propre"] = a.contains("plafond_propre") ? a["plafond_propre"] : a.value("plafond", Json(nullptr));
    v["note"] = texte(a, "note");
    v["mouvements"] = mouvementsDe(etat, texte(a, "id"));
    return v;
}

ReponsePatron listeArdoises(RequetePatron& r) {
    // The search text is trimmed. An empty search keeps every tab.
    const QString q = QString::fromStdString(r.parametre("q")).trimmed();
    Json ardoisesPatronClients = Json::array();
    long long total = 0, clients = 0;
    for (const Json& a : listePatronClients(r.etat, "ardoises")) {
        const long long solde = entier(a, "solde");
        // The total owed and the count of customers owing cover every tab, including those the
        // search hides. For example, balances of 3000, 0 and 1500 give total_du 4500 and clients
        // 2.
        if (solde > 0) {
            total += solde;
            ++clients;
        }
        // A tab matches when its name contains the search, ignoring case, or when its phone
        // contains the search once spaces are removed from both. For example, "97 12" matches
        // "+229 9712 3456".
        if (!q.isEmpty() && !QString::fromStdString(texte(a, "nom")).contains(q, Qt::CaseInsensitive) &&
            !QString::fromStdString(texte(a, "telephone")).remove(' ').contains(QString(q).remove(' ')))
            continue;
        ardoisesPatronClients.push_back(vueArdoise(a));
    }
    return {200, Json{{"ardoises", ardoisesPatronClients}, {"total_du", total}, {"clients", clients}}};
}

// The ceiling a body asks for: its own (an integer of 0 or more), or the venue's when null.
std::optional<ReponsePatron> poserPlafond(Json& etat, Json& a, const Json& plafond) {
    // A null ceiling clears the tab's own ceiling and copies the venue default into "plafond". A
    // later change to the default does not reach this tab until its ceiling is set again.
    if (plafond.is_null()) {
        a["plafond_propre"] = nullptr;
        a["plafond"] = plafondDefaut(etat);
        return std::nullopt;
    }
    // Only integers of 0 or more are accepted. Strings, fractions and negative values get a 422,
    // and the tab is left unchanged.
    if (!plafond.is_number_integer() || plafond.get<long long>() < 0)
        return erreurPatron(422, "plafond_invalide", "Plafond invalide.");
    a["plafond_propre"] = plafond;
    a["plafond"] = plafond;
    return std::nullopt;
}

ReponsePatron nouvelleArdoise(RequetePatron& r) {
    const Json& c = r.corps;
    if (vide(texte(c, "nom"))) return erreurPatron(422, "nom_requis", "Donnez le nom du client.");
    // The tab counter lives in the state, so ids keep growing. If the counter was 2, the new tab
    // is "ar-3".
    Json& compteurs = r.etat["compteurs"];
    const long long n = entier(compteurs, "ardoise") + 1;
    compteurs["ardoise"] = n;
    Json a{{"id", "ar-" + std::to_string(n)},
           {"nom", sansBlancs(texte(c, "nom"))},
           {"telephone", texte(c, "telephone")},
           {"solde", 0},
           {"actif", true},
           {"note", texte(c, "note")}};
    if (auto refus = poserPlafond(r.etat, a, c.value("plafond", Json()))) return *refus;
    // With no "dette_cahier" key, the debt is 0. If the amount read is negative, the tab is
    // refused before anything is noted or added.
    const long long dette = c.contains("dette_cahier") ? entier(c, "dette_cahier", -1) : 0;
    if (dette < 0) return erreurPatron(422, "montant_invalide", "Montant invalide.");
    // The opening is journaled before the debt, so the journal reads open then debt in that order.
    noter(r.etat, r.maintenant, "ardoise.ouvrir", texte(a, "id"));
    // A notebook debt becomes the opening balance and its own movement, timestamped now. That
    // movement is already stored when the detail below collects the movements.
    if (dette > 0) {
        a["solde"] = dette;
        a["plus_ancienne_dette"] = r.maintenant;
        listePatronClients(r.etat, "ardoises_mouvements")
            .push_back({{"ardoise", a["id"]},
                        {"type", "dette"},
                        {"type_libelle", "Reprise du cahier"},
                        {"le", r.maintenant},
                        {"montant", dette},
                        {"motif", "Dettes notées sur le cahier"}});
        noter(r.etat, r.maintenant, "ardoise.dette", texte(a, "id"), dette, "Reprise du cahier");
    }
    listePatronClients(r.etat, "ardoises").push_back(a);
    return {201, detailArdoise(r.etat, a), true};
}

// Only the keys present in the body change. A blank name is refused before any field is written.
// An "actif" that is not a boolean is ignored without an error.
ReponsePatron modifierArdoise(RequetePatron& r, Json& a) {
    const Json& c = r.corps;
    if (c.contains("nom")) {
        if (vide(texte(c, "nom"))) return erreurPatron(422, "nom_requis", "Donnez le nom du client.");
        a["nom"] = sansBlancs(texte(c, "nom"));
    }
    if (c.contains("telephone")) a["telephone"] = texte(c, "telephone");
    if (c.contains("note")) a["note"] = texte(c, "note");
    if (c.contains("plafond"))
        if (auto refus = poserPlafond(r.etat, a, c["plafond"])) return *refus;
    if (c.contains("actif") && c["actif"].is_boolean()) a["actif"] = c["actif"];
    noter(r.etat, r.maintenant, "ardoise.modifier", texte(a, "id"));
    return {200, detailArdoise(r.etat, a), true};
}

// A reminder needs a phone number and a positive balance. It records the number and the balance at
// that moment in "rappels_ardoise", then answers that it was sent.
ReponsePatron rappel(RequetePatron& r, Json& a) {
    if (texte(a, "telephone").empty())
        return erreurPatron(422, "telephone_absent", "Ce client n’a pas de numéro WhatsApp.");
    if (entier(a, "solde") <= 0) return erreurPatron(422, "rien_a_rappeler", "Rien à rappeler : l’ardoise est soldée.");
    listePatronClients(r.etat, "rappels_ardoise")
        .push_back({{"ardoise", a["id"]}, {"telephone", texte(a, "telephone")}, {"solde", entier(a, "solde")},
                    {"envoye_le", r.maintenant}});
    noter(r.etat, r.maintenant, "ardoise.rappel", texte(a, "id"));
    return {200, Json{{"envoye", true}}, true};
}

// The amount must be between 1 and the current balance. For example, on a balance of 5000, writing
// off 2000 leaves 3000. Writing off 5000 clears the balance and drops the oldest-debt date.
ReponsePatron remise(RequetePatron& r, Json& a) {
    const Json& c = r.corps;
    const long long montant = entier(c, "montant", -1);
    if (montant < 1 || montant > entier(a, "solde")) return erreurPatron(422, "montant_invalide", "Montant invalide.");
    if (vide(texte(c, "motif"))) return erreurPatron(422, "motif_requis", "Donnez la raison de l’effacement.");
    a["solde"] = entier(a, "solde") - montant;
    if (entier(a, "solde") == 0) a.erase("plus_ancienne_dette");
    // The movement stores the amount as negative, like a repayment in the history. The journal
    // event keeps it positive.
    listePatronClients(r.etat, "ardoises_mouvements")
        .push_back({{"ardoise", a["id"]},
                    {"type", "remise"},
                    {"type_libelle", "Dette effacée"},
                    {"le", r.maintenant},
                    {"montant", -montant},
                    {"motif", sansBlancs(texte(c, "motif"))}});
    noter(r.etat, r.maintenant, "ardoise.remise", texte(a, "id"), montant, sansBlancs(texte(c, "motif")));
    return {200, detailArdoise(r.etat, a), true};
}

// Shared replies, built once, for an unknown id and for a change made by a non-owner.
const ReponsePatron kIntrouvablePatronClients = erreurPatron(404, "introuvable", "Introuvable : la page n’est peut-être plus à jour.");
const ReponsePatron kPatronSeul = erreurPatron(403, "droits_insuffisants", "Seul le patron peut faire ce changement.");

std::optional<ReponsePatron> ardoisesPatronClients(RequetePatron& r) {
    const SegmentsPatronClients& s = r.segments;
    // Any path not under "ardoises" gets no reply here, so the customers' routes can be tried
    // next.
    if (s.empty() || s[0] != "ardoises") return std::nullopt;
    if (s.size() == 1 && r.methode == "GET") return listeArdoises(r);
    // Listing is open to every role. Any other method needs the owner's role, except a reminder.
    // The role check comes before the id lookup, so a non-owner gets 403 even for an unknown tab.
    if (r.methode != "GET" && r.role != "patron" && !(s.size() == 3 && s[2] == "rappel"))
        return kPatronSeul;
    if (s.size() == 1 && r.methode == "POST") return nouvelleArdoise(r);
    if (s.size() < 2) return std::nullopt;
    // The id in the path is looked up among the tabs, and an unknown id gives 404. A known tab
    // with an unmatched method or action gets no reply.
    Json* a = parId(listePatronClients(r.etat, "ardoises"), s[1]);
    if (!a) return kIntrouvablePatronClients;
    if (s.size() == 2 && r.methode == "GET") return ReponsePatron{200, detailArdoise(r.etat, *a)};
    if (s.size() == 2 && r.methode == "PATCH") return modifierArdoise(r, *a);
    if (s.size() == 3 && s[2] == "rappel" && r.methode == "POST") return rappel(r, *a);
    if (s.size() == 3 && s[2] == "remise" && r.methode == "POST") return remise(r, *a);
    return std::nullopt;
}


// ---- Known customers -------------------------------------------------------------------------

// The international digits of a number, the key of a customer: a national number gets 229.
std::string cleTelephone(const std::string& telephone) {
    // Keeps only the digits. A number written with "+" or already starting with 229 is taken as
    // international. For example, "+33 6 12" gives "33612" and "01 23" gives "2290123".
    std::string d;
    for (char c : telephone)
        if (c >= '0' && c <= '9') d += c;
    const bool plus = QString::fromStdString(telephone).trimmed().startsWith('+');
    return plus || d.rfind("229", 0) == 0 ? d : "229" + d;
}

Json platsDe(const Json& lignes) {
    Json plats = Json::array();
    // Cancelled lines are left out. A line's name falls back to "nom_plat", and its quantity to 1.
    for (const Json& l : lignes)
        if (texte(l, "statut") != "annulee")
            plats.push_back({{"nom", texte(l, "nom").empty() ? texte(l, "nom_plat") : texte(l, "nom")},
                             {"quantite", entier(l, "quantite", 1)}});
    return plats;
}

// What a paid bill (a table session, or one counter or takeaway order) came to, and its dishes.
std::pair<long long, Json> addition(const Json& etat, const std::string& session, const std::string& commande) {
    // A session takes priority over an order. Otherwise the order with that id is totalled from
    // its lines, excluding cancelled, sold-out and refused lines, each counting its amount minus
    // its discount. When nothing matches, the bill comes to 0 with no dishes.
    if (!session.empty()) return {totalSession(etat, session), platsDe(lignesDeSession(etat, session))};
    for (const Json& cmd : etat.value("commandes", Json::array())) {
        if (commande.empty() || texte(cmd, "id") != commande) continue;
        long long total = 0;
        for (const Json& l : cmd.value("lignes", Json::array())) {
            const std::string statut = texte(l, "statut");
            if (statut != "annulee" && statut != "epuisee" && statut != "refusee")
                total += entier(l, "montant") - entier(l, "remise");
        }
        return {total, platsDe(cmd.value("lignes", Json::array()))};
    }
    return {0, Json::array()};
}

// Every customer known by a number, in the order first seen, with their purchases.
std::vector<Json> clientsConnus(const Json& etat) {
    // The map gives each phone key's position in the vector, and the vector keeps first-seen
    // order. Each reference returned by the lambda is used before the next call, since a push_back
    // can move the vector's elements.
    std::vector<Json> clients;
    std::map<std::string, size_t> index;
    const auto client = [&](const std::string& telephone, const std::string& nom) -> Json& {
        const std::string cle = cleTelephone(telephone);
        auto it = index.find(cle);
        if (it == index.end()) {
            index[cle] = clients.size();
            clients.push_back({{"id", "cl-" + cle}, {"nom", nom}, {"telephone", telephone}, {"doit", 0},
                               {"fidelite", false}, {"achats", Json::array()}});
            return clients.back();
        }
        Json& c = clients[it->second];
        // A customer first seen without a name takes the first non-empty name found later. An
        // existing name is never replaced.
        if (texte(c, "nom").empty() && !nom.empty()) c["nom"] = nom;
        return c;
    };
    // Sources are read in a fixed order: recorded purchases, takeaway orders with a phone number,
    // loyalty points, then tabs. This order decides which source first gives a customer's name and
    // phone.
    for (const Json& a : etat.value("achats_clients", Json::array())) {
        Json& c = client(texte(a, "telephone"), texte(a, "nom"));
        if (a.value("fidelite", false)) c["fidelite"] = true;
        c["achats"].push_back({{"libelle", texte(a, "libelle")}, {"le", texte(a, "le")}, {"montant", entier(a, "montant")},
                               {"plats", a.value("plats", Json::array())}});
    }
    for (const Json& cmd : etat.value("commandes", Json::array())) {
        if (texte(cmd, "telephone_client").empty()) continue;
        // Here only cancelled lines are left out of a takeaway order's amount.
        long long montant = 0;
        for (const Json& l : cmd.value("lignes", Json::array()))
            if (texte(l, "statut") != "annulee") montant += entier(l, "montant") - entier(l, "remise");
        client(texte(cmd, "telephone_client"), texte(cmd, "prenom_client"))["achats"].push_back(
            {{"libelle", "À emporter " + texte(cmd, "numero")}, {"le", texte(cmd, "cree_le")}, {"montant", montant},
             {"plats", platsDe(cmd.value("lignes", Json::array()))}});
    }
    // A bill is one purchase of a customer, whether it earned points, went on the tab, or both.
    const auto acheter = [&](Json& c, const std::string& libelle, const std::string& le, const std::string& session,
                             const std::string& commande) {
        // A bill's key is its session, or failing that its order. For example, a loyalty entry and
        // a tab payment on the same session produce a single purchase.
        const std::string cle = session.empty() ? "commande:" + commande : "session:" + session;
        for (const Json& a : c["achats"])
            if (texte(a, "addition") == cle) return;
        const auto [montant, plats] = addition(etat, session, commande);
        c["achats"].push_back({{"libelle", libelle}, {"le", le}, {"montant", montant}, {"plats", plats}, {"addition", cle}});
    };
    for (const Json& f : etat.value("fidelite_achats", Json::array())) {
        Json& c = client(texte(f, "telephone"), texte(f, "prenom"));
        c["fidelite"] = true;
        acheter(c, "Points Zimo Fidélité", texte(f, "recu_le"), texte(f, "session"), texte(f, "commande"));
    }
    // Tabs without a phone number are not linked to a customer. "doit" takes the tab's current
    // balance.
    for (const Json& a : etat.value("ardoises", Json::array())) {
        if (texte(a, "telephone").empty()) continue;
        Json& c = client(texte(a, "telephone"), texte(a, "nom"));
        c["doit"] = entier(a, "solde");
        for (const Json& p : etat.value("paiements", Json::array())) {
            const Json nouvelle = p.value("nouvelle_ardoise", Json());
            if (texte(p, "moyen") != "ardoise" ||
                (texte(p, "ardoise") != texte(a, "id") && !(nouvelle.is_object() && texte(nouvelle, "id") == texte(a, "id"))))
                continue;
            acheter(c, "Vente à crédit", texte(p, "enregistre_le"), texte(p, "session"), texte(p, "commande"));
        }
    }
    for (Json& c : clients) {
        Json& achats = c["achats"];
        // The bill marker served only to catch duplicates, so it is removed before the purchases
        // go out.
        for (Json& a : achats) a.erase("addition");
        // Once the purchases are sorted newest first, the first one gives the last visit. Visits
        // count purchases and spending sums their amounts. A customer with no purchases gets a
        // null last visit.
        std::stable_sort(achats.begin(), achats.end(), [](const Json& x, const Json& y) { return texte(x, "le") > texte(y, "le"); });
        long long depense = 0;
        for (const Json& a : achats) depense += entier(a, "montant");
        c["visites"] = static_cast<long long>(achats.size());
        c["depense"] = depense;
        c["derniere_visite"] = achats.empty() ? Json(nullptr) : achats.front()["le"];
    }
    return clients;
}

ReponsePatron listeClients(RequetePatron& r) {
    const std::vector<Json> clients = clientsConnus(r.etat);
    // Both dates are read as ISO text. A customer whose last visit does not parse is not counted
    // as having come back.
    const QDateTime maintenant = QDateTime::fromString(QString::fromStdString(r.maintenant), Qt::ISODate);
    long long revenus = 0, habitues = 0;
    Json listePatronClients = Json::array();
    for (const Json& c : clients) {
        const QDateTime derniere = QDateTime::fromString(QString::fromStdString(texte(c, "derniere_visite")), Qt::ISODate);
        // A customer counts as returning when their last visit is within 30 days (2592000 seconds)
        // before now. A date after now also counts, since secsTo is then negative. A customer with
        // 3 or more visits counts as a regular.
        if (derniere.isValid() && derniere.secsTo(maintenant) <= 30LL * 86400) ++revenus;
        if (entier(c, "visites") >= 3) ++habitues;
        Json v = c;
        v.erase("achats");
        listePatronClients.push_back(std::move(v));
    }
    return {200, Json{{"resume", {{"clients", static_cast<long long>(clients.size())},
                                  {"revenus_30_jours", revenus},
                                  {"habitues", habitues}}},
                      {"clients", listePatronClients}}};
}

std::optional<ReponsePatron> clients(RequetePatron& r) {
    const SegmentsPatronClients& s = r.segments;
    // Customers are only read here. Any other method, or a path deeper than one id, gets no reply.
    if (s.empty() || s[0] != "clients" || r.methode != "GET") return std::nullopt;
    if (s.size() == 1) return listeClients(r);
    if (s.size() != 2) return std::nullopt;
    // Customers are rebuilt on each request, and the id is "cl-" followed by the phone key. Each
    // one is copied, so adding fields does not touch the computed list.
    for (Json c : clientsConnus(r.etat)) {
        if (texte(c, "id") != s[1]) continue;
        std::map<std::string, long long> quantites;
        std::vector<std::string> ordre;
        for (const Json& a : c["achats"])
            for (const Json& p : a.value("plats", Json::array())) {
                // Dish quantities are summed by name across all purchases, and the order in which
                // names were first met is kept.
                if (!quantites.count(texte(p, "nom"))) ordre.push_back(texte(p, "nom"));
                quantites[texte(p, "nom")] += entier(p, "quantite");
            }
        // Sorted by total quantity, highest first. Ties keep the order first met. At most five
        // dishes are sent.
        std::stable_sort(ordre.begin(), ordre.end(), [&](const std::string& x, const std::string& y) {
            return quantites[x] > quantites[y];
        });
        Json plats = Json::array();
        for (size_t i = 0; i < ordre.size() && i < 5; ++i)
            plats.push_back({{"nom", ordre[i]}, {"quantite", quantites[ordre[i]]}});
        const long long visites = entier(c, "visites");
        c["plats"] = plats;
        // The average basket uses integer division. For example, 7000 spent over 3 visits gives
        // 2333. With no visits, it is 0.
        c["panier_moyen"] = visites > 0 ? entier(c, "depense") / visites : 0;
        return ReponsePatron{200, c};
    }
    return kIntrouvablePatronClients;
}

std::optional<ReponsePatron> traiter(RequetePatron& r) {
    // The lists this area adds to the state exist before any reference into the state is taken:
    // adding a key later may move the other members.
    for (const char* cle : {"ardoises", "ardoises_mouvements", "ardoises_evenements", "rappels_ardoise"}) listePatronClients(r.etat, cle);
    // Tab routes are tried first, then the customers' routes. If neither answers, the request is
    // left for other modules.
    if (auto reponse = ardoisesPatronClients(r)) return reponse;
    if (auto reponse = clients(r)) return reponse;
    return std::nullopt;
}

} // namespace

// A const object at namespace scope has internal linkage by default. This extern declaration gives
// the module an external name that other files can refer to.
extern const ModulePatron patronClients;
const ModulePatron patronClients{traiter};

} // namespace essai::lieu
