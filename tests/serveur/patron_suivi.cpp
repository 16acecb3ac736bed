// The owner's oversight of the venue, computed from the state the staff screens change: the day's
// dashboard (orders, payments, cash-outs, tabs, loyalty), the pending staff requests, the period
// reports and their CSV file, the sales detail, and the day of every venue of the account.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDate>
#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
#include <map>
#include <set>

namespace essai::lieu {
namespace {

using SegmentsPatronSuivi = std::vector<std::string>;

ReponsePatron okPatronSuivi(Json corps) {
    return {200, std::move(corps), false};
}

// The Benin calendar day (UTC + 1 h) of an ISO 8601 instant, "" when it is not one.
std::string jourBeninPatronSuivi(const std::string& iso) {
    const QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (!t.isValid()) return {};
    // The offset is a fixed 3600 seconds after converting to UTC, so an instant at 23:30 UTC lands
    // on the next Benin day (00:30), and one at 22:59 UTC stays on the same day.
    return t.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString();
}

bool jourValide(const std::string& jour) {
    // The length test keeps only the ten-character YYYY-MM-DD form; the Qt parse then rejects
    // impossible days such as a 13th month.
    return jour.size() == 10 && QDate::fromString(QString::fromStdString(jour), Qt::ISODate).isValid();
}

// Whether an order line counts in the sales: neither cancelled, sold out, refused nor waiting for a
// waiter's approval.
bool ligneVendue(const Json& ligne) {
    // Any other status, including an empty one, counts the line as sold; tableauDeBord, rapport
    // and detail all filter lines through this test.
    const std::string statut = texte(ligne, "statut");
    return statut != "annulee" && statut != "epuisee" && statut != "refusee" && statut != "a_valider";
}

// A zone without a "tables" array adds 0 rather than failing.
int tablesTotal(const Json& etat) {
    int n = 0;
    for (const Json& zone : etat["salle"]["zones"])
        n += static_cast<int>(zone.value("tables", Json::array()).size());
    return n;
}

// The points to check that nobody handled yet.
long long pointsOuverts(const Json& etat) {
    // A point without a "traite" field counts as open, which is how the points written by
    // leverPoint start out.
    long long n = 0;
    for (const Json& p : etat.value("a_verifier", Json::array()))
        if (!p.value("traite", false)) ++n;
    return n;
}

// The figures of one service day.
Json tableauDeBord(const Json& etat, const std::string& jour, bool aujourdhui) {
    // annulations counts cancelled lines whether or not the order sold anything; commandes counts
    // only orders holding at least one sold line.
    long long ventes = 0, remises = 0, annulations = 0, commandes = 0;
    std::map<std::string, long long> quantites;
    std::vector<std::string> ordre;
    for (const Json& c : etat["commandes"]) {
        // Orders belong to the Benin day of their creation instant; an order with no readable
        // instant gets "" and never matches a valid day.
        if (jourBeninPatronSuivi(texte(c, "cree_le")) != jour) continue;
        bool vendue = false;
        for (const Json& ligne : c.value("lignes", Json::array())) {
            // Cancelled lines are counted before the sold filter because that filter drops them.
            if (texte(ligne, "statut") == "annulee") ++annulations;
            if (!ligneVendue(ligne)) continue;
            vendue = true;
            // Sales are net of discount: a line of 5000 with a 500 remise adds 4500 to ventes and
            // 500 to remises_et_offerts.
            ventes += entier(ligne, "montant") - entier(ligne, "remise");
            remises += entier(ligne, "remise");
            const std::string nom = texte(ligne, "nom_plat");
            // ordre records each dish at its first sale, so the stable sort below breaks quantity
            // ties by that first appearance.
            if (!quantites.count(nom)) ordre.push_back(nom);
            quantites[nom] += entier(ligne, "quantite", 1);
        }
        // The bool adds 1 when at least one line of the order was sold.
        commandes += vendue;
    }
    Json parMoyen = Json::object();
    long long encaisse = 0, credit = 0;
    // Payments are totalled per method under their own key; "ardoise" payments go to credit, every
    // other method to encaisse.
    for (const Json& p : etat["paiements"]) {
        if (jourBeninPatronSuivi(texte(p, "enregistre_le")) != jour) continue;
        const std::string moyen = texte(p, "moyen");
        parMoyen[moyen] = entier(parMoyen, moyen.c_str()) + entier(p, "montant");
        (moyen == "ardoise" ? credit : encaisse) += entier(p, "montant");
    }
    // Only the three movement types below are summed; any other type is ignored here.
    long long rembourse = 0, depenses = 0, avances = 0;
    for (const Json& m : etat.value("mouvements", Json::array())) {
        if (jourBeninPatronSuivi(texte(m, "enregistre_le")) != jour) continue;
        const std::string type = texte(m, "type");
        if (type == "remboursement") rembourse += entier(m, "montant");
        if (type == "depense") depenses += entier(m, "montant");
        if (type == "avance_personnel") avances += entier(m, "montant");
    }
    // The amount owed sums the balance of every active tab whatever the day asked; a tab without
    // "actif" counts as active.
    long long du = 0;
    for (const Json& a : etat["ardoises"])
        if (a.value("actif", true)) du += entier(a, "solde");
    // Occupied tables describe the present, so they are only counted for today and stay 0 for a
    // past day.
    long long tablesPrises = 0;
    if (aujourdhui)
        for (const Json& s : etat["sessions"])
            if (texte(s, "fermee_le").empty() && texte(s, "etat") != "fermee") ++tablesPrises;

    // Example: A sold 3, B 5, C 3, first sold in that order, gives B, A, C.
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](const std::string& a, const std::string& b) { return quantites[a] > quantites[b]; });
    Json plats = Json::array();
    for (const std::string& nom : ordre)
        if (plats.size() < 5) plats.push_back({{"nom", nom}, {"quantite", quantites[nom]}});

    // Loyalty figures are only computed when the venue's configuration turns loyalty on; clients
    // counts distinct phone numbers, so one customer buying twice that day counts once.
    Json fidelite = {{"propose", false}};
    if (etat["configuration"]["etablissement"].value("fidelite", false)) {
        std::set<std::string> clients;
        long long points = 0;
        for (const Json& achat : etat.value("fidelite_achats", Json::array()))
            if (jourBeninPatronSuivi(texte(achat, "recu_le")) == jour) {
                clients.insert(texte(achat, "telephone"));
                points += entier(achat, "points", 10);
            }
        fidelite = {{"propose", true}, {"clients", static_cast<long long>(clients.size())}, {"points", points}};
    }

    // Entries of "stock_alertes" that are not strings are dropped.
    Json alertes = Json::array();
    for (const Json& produit : etat.value("stock_alertes", Json::array()))
        if (produit.is_string()) alertes.push_back(produit);

    // reste_a_encaisser is clamped at zero: ventes 10000, encaisse 6000, credit 1000 give 3000,
    // while payments above sales give 0. ticket_moyen uses integer division, so 10000 over 3
    // orders gives 3333, and 0 when no order sold.
    return Json{{"statut_journee", aujourdhui ? "ouverte" : "cloturee"},
                {"date_journee", jour},
                {"ventes", ventes},
                {"encaisse", encaisse},
                {"reste_a_encaisser", std::max(0LL, ventes - encaisse - credit)},
                {"par_moyen", parMoyen},
                {"plats_les_plus_vendus", plats},
                {"stock_alertes", alertes},
                {"fidelite", fidelite},
                {"a_credit", credit},
                {"remboursements_ardoise", rembourse},
                {"ardoises_du", du},
                {"depenses", depenses},
                {"avances_personnel", avances},
                {"commandes", commandes},
                {"ticket_moyen", commandes ? ventes / commandes : 0},
                {"tables_prises", tablesPrises},
                {"tables_total", tablesTotal(etat)},
                {"remises_et_offerts", remises},
                {"annulations_apres_envoi", annulations},
                {"a_verifier", pointsOuverts(etat)}};
}

// An empty id skips the lookup; an empty or unknown id comes back as the id itself.
std::string nomMembrePatronSuivi(const Json& etat, const std::string& id) {
    const Json* m = id.empty() ? nullptr : parId(etat["equipe"]["membres"], id);
    return m ? texte(*m, "nom_affiche") : id;
}

// The days from `depuis` to `jusqu`, both included (none when the period is reversed); nothing when
// a bound is not a day or the period is longer than a year and a month.
std::optional<std::vector<std::string>> joursDe(const std::string& depuis, const std::string& jusqu) {
    // Returns nothing when either bound is not a valid YYYY-MM-DD day, which the route turns into
    // a 400 "periode_invalide".
    if (!jourValide(depuis) || !jourValide(jusqu)) return std::nullopt;
    const QDate d = QDate::fromString(QString::fromStdString(depuis), Qt::ISODate);
    const QDate f = QDate::fromString(QString::fromStdString(jusqu), Qt::ISODate);
    // A reversed period has a negative gap, passes this test and yields an empty list; a gap of
    // exactly 400 days is accepted and gives 401 days.
    if (d.daysTo(f) > 400) return std::nullopt;
    std::vector<std::string> liste;
    for (QDate j = d; j <= f; j = j.addDays(1)) liste.push_back(j.toString(Qt::ISODate).toStdString());
    return liste;
}

// The three method names counted as mobile money in the reports.
bool mobileMoneyPatronSuivi(const std::string& moyen) {
    return moyen == "mtn_momo" || moyen == "moov_money" || moyen == "celtiis_cash";
}

// Builds the period report from one dashboard per day, then makes a second pass over the raw
// orders and payments for the whole period.
Json rapport(const Json& etat, const std::string& depuis, const std::string& jusqu, const std::vector<std::string>& jours,
             const std::string& aujourdhui) {
    // Every key is preset to 0 because ajouter reads the current value with get<long long>()
    // before adding.
    Json totaux = {{"jours_ouverts", 0}, {"ventes", 0}, {"encaisse", 0}, {"commandes", 0}, {"ticket_moyen", 0},
                   {"especes", 0}, {"mobile_money", 0}, {"a_credit", 0}, {"remboursements_ardoise", 0},
                   {"pourboires", 0}, {"impayes", 0}, {"depenses", 0}, {"avances_personnel", 0},
                   {"remises_et_offerts", 0}, {"montant_annulations", 0}, {"trop_percu", 0}};
    const auto ajouter = [&](const char* cle, long long v) { totaux[cle] = totaux[cle].get<long long>() + v; };
    std::map<std::string, long long> quantites;
    std::vector<std::string> ordre;
    Json liste = Json::array();
    // The set gives fast membership tests for the second pass below.
    const std::set<std::string> periode(jours.begin(), jours.end());
    for (const std::string& jour : jours) {
        // Today's dashboard is asked as open, every other day as closed; it only changes
        // tables_prises and the day's status, which the report does not read.
        const Json t = tableauDeBord(etat, jour, jour == aujourdhui);
        bool paye = false;
        for (const auto& [moyen, montant] : t["par_moyen"].items()) paye = paye || montant.get<long long>() != 0;
        // A day with no sold order and no non-zero payment is skipped: it counts neither in
        // jours_ouverts nor in the daily list.
        if (t["commandes"].get<long long>() == 0 && !paye) continue;
        long long especes = 0, mobile = 0;
        // Cash and mobile money are split out of the per-method totals; "ardoise" and any other
        // method fall in neither column.
        for (const auto& [moyen, montant] : t["par_moyen"].items()) {
            if (moyen == "especes") especes += montant.get<long long>();
            if (mobileMoneyPatronSuivi(moyen)) mobile += montant.get<long long>();
        }
        ajouter("jours_ouverts", 1);
        for (const char* cle : {"ventes", "encaisse", "commandes", "a_credit", "remboursements_ardoise", "depenses",
                                "avances_personnel", "remises_et_offerts"})
            ajouter(cle, t[cle].get<long long>());
        ajouter("especes", especes);
        ajouter("mobile_money", mobile);
        liste.push_back({{"date", jour}, {"ventes", t["ventes"]}, {"especes", especes}, {"mobile_money", mobile},
                         {"a_credit", t["a_credit"]}, {"depenses", t["depenses"]},
                         {"avances_personnel", t["avances_personnel"]}, {"commandes", t["commandes"]}});
    }
    // Unlike the daily figures, cancellations are summed at their gross montant, and they count
    // even on a day skipped above, since that pass looks at the whole period.
    for (const Json& c : etat["commandes"]) {
        if (!periode.count(jourBeninPatronSuivi(texte(c, "cree_le")))) continue;
        for (const Json& ligne : c.value("lignes", Json::array())) {
            if (texte(ligne, "statut") == "annulee") ajouter("montant_annulations", entier(ligne, "montant"));
            if (!ligneVendue(ligne)) continue;
            const std::string nom = texte(ligne, "nom_plat");
            if (!quantites.count(nom)) ordre.push_back(nom);
            quantites[nom] += entier(ligne, "quantite", 1);
        }
    }
    // Tips are summed over every payment of the period, including those of skipped days.
    for (const Json& p : etat["paiements"])
        if (periode.count(jourBeninPatronSuivi(texte(p, "enregistre_le")))) ajouter("pourboires", entier(p, "pourboire"));
    // The average ticket is recomputed over the whole period rather than averaged from the daily
    // averages.
    if (totaux["commandes"].get<long long>() > 0)
        totaux["ticket_moyen"] = totaux["ventes"].get<long long>() / totaux["commandes"].get<long long>();
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](const std::string& a, const std::string& b) { return quantites[a] > quantites[b]; });
    Json plats = Json::array();
    // The report lists every dish sold, not only the top five of the dashboard.
    for (const std::string& nom : ordre) plats.push_back({{"nom", nom}, {"quantite", quantites[nom]}});
    return Json{{"depuis", depuis}, {"jusqu", jusqu}, {"totaux", totaux}, {"jours", liste}, {"plats", plats}};
}

// Cash-outs and tab repayments of the period, money out negative.
Json depensesDe(const Json& etat, const std::vector<std::string>& jours) {
    // Movements are kept when their Benin day falls in the period.
    const std::set<std::string> periode(jours.begin(), jours.end());
    Json mouvements = Json::array();
    for (const Json& m : etat.value("mouvements", Json::array())) {
        const std::string jour = jourBeninPatronSuivi(texte(m, "enregistre_le"));
        if (!periode.count(jour)) continue;
        std::string type = texte(m, "type");
        long long montant = entier(m, "montant");
        // Tab repayments keep a positive amount under a renamed type; every other movement type is
        // negated as money out.
        if (type == "remboursement") type = "remboursement_ardoise";
        else montant = -montant;
        // The member shown is the holder of the movement's register, empty when the register is
        // not found.
        const Json* caisse = parId(etat["caisses"], texte(m, "caisse"));
        Json v{{"type", type}, {"montant", montant}, {"motif", texte(m, "motif")},
               {"membre", caisse ? nomMembrePatronSuivi(etat, texte(*caisse, "membre")) : std::string()}, {"journee", jour}};
        // Beneficiary and validator appear only when set, as display names.
        if (!texte(m, "beneficiaire").empty()) v["beneficiaire"] = nomMembrePatronSuivi(etat, texte(m, "beneficiaire"));
        if (!texte(m, "validateur").empty()) v["validateur"] = nomMembrePatronSuivi(etat, texte(m, "validateur"));
        mouvements.push_back(std::move(v));
    }
    return Json{{"mouvements", mouvements}};
}

std::string csv(const Json& r) {
    // Semicolon-separated rows ending in CRLF; "sorties" adds depenses and avances_personnel (2000
    // and 1500 give 3500), and "additions" is the day's order count.
    std::string t = "jour;ventes;especes;mobile_money;ardoise;sorties;additions\r\n";
    for (const Json& j : r["jours"])
        t += texte(j, "date") + ";" + std::to_string(entier(j, "ventes")) + ";" + std::to_string(entier(j, "especes")) +
             ";" + std::to_string(entier(j, "mobile_money")) + ";" + std::to_string(entier(j, "a_credit")) + ";" +
             std::to_string(entier(j, "depenses") + entier(j, "avances_personnel")) + ";" +
             std::to_string(entier(j, "commandes")) + "\r\n";
    return t;
}

// The category of each dish of the menu, by dish id.
std::map<std::string, std::string> categoriesDesPlats(const Json& etat) {
    // Maps dish id to category name; a dish listed under two categories keeps the last one.
    std::map<std::string, std::string> categories;
    for (const Json& c : etat["carte"].value("categories", Json::array()))
        for (const Json& p : c.value("plats", Json::array())) categories[texte(p, "id")] = texte(c, "nom");
    return categories;
}

Json detail(const Json& etat, const std::vector<std::string>& jours) {
    const std::set<std::string> periode(jours.begin(), jours.end());
    const auto categories = categoriesDesPlats(etat);
    // heures is a map, so the hours come out in ascending order and only hours with sales appear.
    std::map<int, long long> heures;
    // Slot 0 is Monday, as Qt's dayOfWeek runs from 1 for Monday to 7 for Sunday.
    long long semaine[7] = {};
    // A vector of pairs rather than a map, so categories keep the order in which they first sold.
    std::vector<std::pair<std::string, long long>> parCategorie;
    std::map<std::string, std::pair<long long, long long>> parPlat; // quantity, sales
    // Linear search: adds v to the existing entry with that name or appends a new one, keeping
    // first-seen order.
    const auto ajouterA = [](std::vector<std::pair<std::string, long long>>& l, const std::string& nom, long long v) {
        for (auto& [n, total] : l)
            if (n == nom) {
                total += v;
                return;
            }
        l.emplace_back(nom, v);
    };
    for (const Json& c : etat["commandes"]) {
        const QDateTime t = QDateTime::fromString(QString::fromStdString(texte(c, "cree_le")), Qt::ISODate);
        // An order whose creation instant does not parse is skipped before any lookup.
        if (!t.isValid() || !periode.count(jourBeninPatronSuivi(texte(c, "cree_le")))) continue;
        // The same +1 h shift as jourBeninPatronSuivi, so 19:30 UTC falls in the 20 h bucket.
        const QDateTime benin = t.toUTC().addSecs(3600);
        for (const Json& ligne : c.value("lignes", Json::array())) {
            if (!ligneVendue(ligne)) continue;
            const long long v = entier(ligne, "montant") - entier(ligne, "remise");
            heures[benin.time().hour()] += v;
            semaine[benin.date().dayOfWeek() - 1] += v;
            const auto cat = categories.find(texte(ligne, "plat"));
            // A line whose dish id is not on the menu goes to "Autres".
            ajouterA(parCategorie, cat == categories.end() ? std::string("Autres") : cat->second, v);
            // Dishes are keyed by name, so two menu items sharing a name merge their quantity and
            // sales.
            auto& p = parPlat[texte(ligne, "nom_plat")];
            p.first += entier(ligne, "quantite", 1);
            p.second += v;
        }
    }
    Json parHeure = Json::array();
    for (const auto& [h, v] : heures) parHeure.push_back({{"heure", h}, {"ventes", v}});
    static const char* const noms[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
    Json parJour = Json::array();
    for (int i = 0; i < 7; ++i) parJour.push_back({{"jour", noms[i]}, {"ventes", semaine[i]}});
    Json categoriesJson = Json::array();
    for (const auto& [n, v] : parCategorie) categoriesJson.push_back({{"nom", n}, {"ventes", v}});
    std::vector<std::pair<std::string, std::pair<long long, long long>>> plats(parPlat.begin(), parPlat.end());
    // Ordered by sales, highest first; ties keep the map's alphabetical order.
    std::stable_sort(plats.begin(), plats.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
    Json platsJson = Json::array();
    for (const auto& [n, qv] : plats) platsJson.push_back({{"nom", n}, {"quantite", qv.first}, {"ventes", qv.second}});
    std::vector<std::pair<std::string, long long>> serveurs;
    Json parMoyen = Json::object();
    // The per-waiter figure sums the payments each author recorded, keyed by display name, so two
    // members with the same display name are merged.
    for (const Json& p : etat["paiements"]) {
        if (!periode.count(jourBeninPatronSuivi(texte(p, "enregistre_le")))) continue;
        const std::string moyen = texte(p, "moyen");
        parMoyen[moyen] = entier(parMoyen, moyen.c_str()) + entier(p, "montant");
        ajouterA(serveurs, nomMembrePatronSuivi(etat, texte(p, "auteur")), entier(p, "montant"));
    }
    Json serveursJson = Json::array();
    for (const auto& [n, v] : serveurs) serveursJson.push_back({{"nom", n}, {"ventes", v}});
    return Json{{"par_heure", parHeure}, {"par_jour_semaine", parJour}, {"par_categorie", categoriesJson},
                {"par_plat", platsJson}, {"par_serveur", serveursJson}, {"par_moyen", parMoyen}};
}

// The closings of one working day: the registers closed on that Benin day.
Json clotures(const Json& etat, const std::string& jour) {
    // Lists the registers closed on the given Benin day, one entry each.
    Json liste = Json::array();
    for (const Json& c : etat["caisses"]) {
        if (texte(c, "statut") != "cloturee" || jourBeninPatronSuivi(texte(c, "cloturee_le")) != jour) continue;
        Json mobile = Json::object();
        // The non-cash totals of a register take all its payments, whatever their day, keyed by
        // method.
        for (const Json& p : etat["paiements"])
            if (texte(p, "caisse") == texte(c, "id") && texte(p, "moyen") != "especes") {
                const std::string moyen = texte(p, "moyen");
                mobile[moyen] = entier(mobile, moyen.c_str()) + entier(p, "montant");
            }
        // Expected cash is recovered as counted minus gap: counted 48000 with an ecart of -2000
        // gives 50000 expected.
        const long long compte = entier(c, "especes_comptees");
        Json v{{"id", c["id"]},
               {"membre", {{"id", texte(c, "membre")}, {"nom_affiche", nomMembrePatronSuivi(etat, texte(c, "membre"))}}},
               {"tardive", false},
               {"ecart", entier(c, "ecart")},
               {"fond", entier(c, "fond_declare")},
               {"attendu_especes", compte - entier(c, "ecart")},
               {"compte_especes", compte},
               {"mobile_money", mobile}};
        // The explanation field appears only when the register holds a non-empty one.
        if (!texte(c, "explication").empty()) v["explication"] = texte(c, "explication");
        liste.push_back(std::move(v));
    }
    return liste;
}

// ---- The journal ------------------------------------------------------------------------------

// The sensitive actions the venue's state holds, oldest first: (key, entry without rank).
std::vector<std::pair<std::string, Json>> evenements(const Json& etat) {
    // Each entry carries a stable key built from its kind and the source id; tenirJournal uses
    // that key to write each action only once.
    std::vector<std::pair<std::string, Json>> liste;
    // The author is stored as a display name, and amount and reason are left out when absent or
    // empty.
    const auto ajouter = [&](std::string cle, const char* type, const std::string& auteur, const std::string& quand,
                             std::optional<long long> montant, const std::string& motif) {
        Json e{{"type", type}, {"auteur", nomMembrePatronSuivi(etat, auteur)}, {"horodatage", quand}};
        if (montant) e["montant"] = *montant;
        if (!motif.empty()) e["motif"] = motif;
        liste.emplace_back(std::move(cle), std::move(e));
    };
    for (const Json& c : etat["caisses"]) {
        // Every register yields an opening entry, and a closed one also yields a closing entry
        // carrying the counted cash.
        ajouter("ouvrir:" + texte(c, "id"), "caisse.ouvrir", texte(c, "membre"), texte(c, "ouverte_le"),
                entier(c, "fond_declare"), "");
        if (texte(c, "statut") == "cloturee")
            ajouter("cloturer:" + texte(c, "id"), "caisse.cloturer", texte(c, "membre"), texte(c, "cloturee_le"),
                    entier(c, "especes_comptees"), texte(c, "explication"));
    }
    for (const Json& c : etat["commandes"])
        for (const Json& l : c.value("lignes", Json::array())) {
            // Cancellations and discounts take the order's author and creation instant as their
            // own.
            if (texte(l, "statut") == "annulee")
                ajouter("annuler:" + texte(l, "id"), "ligne.annuler", texte(c, "auteur"), texte(c, "cree_le"),
                        entier(l, "montant"), texte(l, "motif_annulation"));
            if (entier(l, "remise") > 0)
                ajouter("remise:" + texte(l, "id"), "ligne.remise", texte(c, "auteur"), texte(c, "cree_le"),
                        entier(l, "remise"), "");
        }
    // Movements carry no author here, so their entries get an empty author name.
    for (const Json& m : etat.value("mouvements", Json::array()))
        ajouter("mouvement:" + texte(m, "id"), texte(m, "type") == "remboursement" ? "ardoise.rembourser" : "caisse.depense",
                "", texte(m, "enregistre_le"), entier(m, "montant"), texte(m, "motif"));
    // What the owner did on the customer tabs (patron_clients.cpp).
    for (const Json& e : etat.value("ardoises_evenements", Json::array()))
        ajouter("ardoise:" + texte(e, "id"), texte(e, "type").c_str(), "", texte(e, "horodatage"),
                e.contains("montant") ? std::optional<long long>(entier(e, "montant")) : std::nullopt, texte(e, "motif"));
    // Timestamps are compared as text, so entries come out in time order as long as they share one
    // format and offset; ties keep the insertion order: registers, orders, movements, then tab
    // events.
    std::stable_sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) {
        return texte(a.second, "horodatage") < texte(b.second, "horodatage");
    });
    return liste;
}

// Hashes the previous entry's hash followed by this entry's JSON without its own "empreinte"
// field, so writing and checking hash the same content; changing any field of an entry breaks its
// hash and every later link.
std::string empreinte(const std::string& precedente, const Json& entree) {
    Json sansEmpreinte = entree;
    sansEmpreinte.erase("empreinte");
    return QCryptographicHash::hash(QByteArray::fromStdString(precedente + sansEmpreinte.dump()),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Appends the actions not yet written to the chained journal of the state; answers whether it grew.
bool tenirJournal(Json& etat) {
    // A missing or non-array journal is replaced by an empty array before appending.
    if (!etat.contains("journal") || !etat["journal"].is_array()) etat["journal"] = Json::array();
    Json& journal = etat["journal"];
    std::set<std::string> ecrits;
    // Keys already in the journal; their actions are never written twice.
    for (const Json& e : journal) ecrits.insert(texte(e, "cle"));
    bool grandi = false;
    // New actions are appended in evenements order, after all existing entries, so an older action
    // found later still gets the next rank.
    for (auto& [cle, e] : evenements(etat)) {
        if (ecrits.count(cle)) continue;
        e["cle"] = cle;
        // Ranks count from 1 in write order: a journal of 12 entries gives the next one rank 13.
        e["rang"] = static_cast<long long>(journal.size()) + 1;
        // The first entry chains to an empty previous hash, as chaineIntacte expects.
        e["empreinte"] = empreinte(journal.empty() ? std::string() : texte(journal.back(), "empreinte"), e);
        journal.push_back(std::move(e));
        grandi = true;
    }
    return grandi;
}

// Ranks must run 1, 2, 3 without gaps and each hash must match its recomputed link; an empty
// journal counts as intact.
bool chaineIntacte(const Json& journal) {
    std::string precedente;
    long long rang = 0;
    for (const Json& e : journal) {
        if (entier(e, "rang") != ++rang || texte(e, "empreinte") != empreinte(precedente, e)) return false;
        precedente = texte(e, "empreinte");
    }
    return true;
}

// Entries per journal page.
constexpr long long kParPage = 20;

// Newest first, 20 entries a page; the cursor is the rank the next page starts below.
ReponsePatron journalDe(RequetePatron& r) {
    // The journal is brought up to date before reading; whether it grew becomes the response's
    // third field.
    const bool grandi = tenirJournal(r.etat);
    const Json& journal = r.etat["journal"];
    // With no cursor, every rank is below size + 1, so the first page starts at the newest entry.
    long long avant = static_cast<long long>(journal.size()) + 1;
    if (!r.parametre("curseur").empty()) {
        // Only digits are accepted, at most nine, which keeps std::stoll in range; "0" yields an
        // empty page.
        bool nombre = r.parametre("curseur").find_first_not_of("0123456789") == std::string::npos;
        if (!nombre || r.parametre("curseur").size() > 9) return erreurPatron(400, "curseur_invalide", "Curseur invalide.");
        avant = std::stoll(r.parametre("curseur"));
    }
    Json resultats = Json::array();
    long long dernier = 0;
    // Walks from the newest entry, skipping ranks at or above the cursor. Example: 45 entries give
    // ranks 45 to 26 with cursor 26, then 25 to 6 with cursor 6, then 5 to 1 with no further link.
    for (auto it = journal.rbegin(); it != journal.rend() && static_cast<long long>(resultats.size()) < kParPage; ++it) {
        if (entier(*it, "rang") >= avant) continue;
        Json e = *it;
        e.erase("cle");
        e.erase("empreinte");
        dernier = entier(*it, "rang");
        resultats.push_back(std::move(e));
    }
    Json page{{"resultats", resultats}};
    // The next link appears only after a full page that did not reach rank 1, so a full page
    // ending at rank 1 has none.
    if (dernier > 1 && static_cast<long long>(resultats.size()) == kParPage)
        page["suivant"] = "https://lieu/v1/patron/" + r.etablissement + "/journal?curseur=" + std::to_string(dernier);
    // The whole chain is checked only for the first page.
    if (r.parametre("curseur").empty()) page["chaine_intacte"] = chaineIntacte(journal);
    return {200, page, grandi};
}

std::optional<ReponsePatron> traiterPatronSuivi(RequetePatron& r) {
    // Today is the Benin day of the request's instant; it is the default day and marks the open
    // dashboard.
    const std::string aujourdhui = jourBeninPatronSuivi(r.maintenant);
    if (r.methode == "GET" && r.segments == SegmentsPatronSuivi{"tableau-de-bord"}) {
        // Without date_journee the dashboard shows today; any other valid day shows as closed.
        const std::string jour = r.parametre("date_journee").empty() ? aujourdhui : r.parametre("date_journee");
        if (!jourValide(jour)) return erreurPatron(400, "date_invalide", "Date invalide.");
        return okPatronSuivi(tableauDeBord(r.etat, jour, jour == aujourdhui));
    }
    // The four period routes share one check of depuis and jusqu before branching.
    if (r.methode == "GET" && (r.segments == SegmentsPatronSuivi{"rapports"} || r.segments == SegmentsPatronSuivi{"rapports.csv"} ||
                               r.segments == SegmentsPatronSuivi{"depenses"} || r.segments == SegmentsPatronSuivi{"rapports", "detail"})) {
        const std::string depuis = r.parametre("depuis"), jusqu = r.parametre("jusqu");
        const auto jours = joursDe(depuis, jusqu);
        if (!jours) return erreurPatron(400, "periode_invalide", "Période invalide.");
        if (r.segments == SegmentsPatronSuivi{"depenses"}) return okPatronSuivi(depensesDe(r.etat, *jours));
        // Among the period routes, only "rapports/detail" has two segments.
        if (r.segments.size() == 2) return okPatronSuivi(detail(r.etat, *jours));
        const Json rap = rapport(r.etat, depuis, jusqu, *jours, aujourdhui);
        // The CSV route returns the file built from the same report the JSON route returns.
        if (r.segments == SegmentsPatronSuivi{"rapports.csv"}) return fichierPatron("text/csv; charset=utf-8", csv(rap));
        return okPatronSuivi(rap);
    }
    if (r.methode == "GET" && r.segments == SegmentsPatronSuivi{"clotures"}) {
        const std::string jour = r.parametre("date_journee").empty() ? aujourdhui : r.parametre("date_journee");
        if (!jourValide(jour)) return erreurPatron(400, "date_invalide", "Date invalide.");
        return okPatronSuivi(clotures(r.etat, jour));
    }
    if (r.methode == "GET" && r.segments == SegmentsPatronSuivi{"journal"}) return journalDe(r);
    // Lists every point, handled or not, with the internal "traite" flag removed.
    if (r.methode == "GET" && r.segments == SegmentsPatronSuivi{"a-verifier"}) {
        Json liste = Json::array();
        for (const Json& p : r.etat.value("a_verifier", Json::array())) {
            Json v = p;
            v.erase("traite");
            liste.push_back(std::move(v));
        }
        return okPatronSuivi(liste);
    }
    // Marks the point as handled; posting again overwrites the time and the comment.
    if (r.methode == "POST" && r.segments.size() == 2 && r.segments[0] == "a-verifier") {
        Json* point = r.etat.contains("a_verifier") ? parId(r.etat["a_verifier"], r.segments[1]) : nullptr;
        if (!point) return erreurPatron(404, "introuvable", "Point introuvable.");
        (*point)["traite"] = true;
        (*point)["traite_le"] = r.maintenant;
        (*point)["commentaire"] = texte(r.corps, "commentaire");
        return ReponsePatron{200, *point, true};
    }
    if (r.methode == "PATCH" && r.segments == SegmentsPatronSuivi{"reglages"}) {
        if (!r.corps.is_object()) return erreurPatron(422, "donnees_invalides", "Données invalides.");
        // An empty name, or one made only of spaces, gets a 422.
        if (texte(r.corps, "nom").find_first_not_of(' ') == std::string::npos)
            return erreurPatron(422, "nom_requis", "Donnez le nom du lieu.");
        // The venue being edited is this server's own one when the ids match, otherwise it is
        // looked up among the account's other venues.
        Json* venue = &r.etat["configuration"]["etablissement"];
        if (texte(*venue, "id") != r.etablissement)
            venue = parId(r.etat["patron"]["autres_etablissements"], r.etablissement);
        if (!venue) return erreurPatron(404, "introuvable", "Établissement introuvable.");
        // Every field of the body is copied onto the venue except "id" and "nom_court".
        for (const auto& [cle, valeur] : r.corps.items())
            if (cle != "id" && cle != "nom_court") (*venue)[cle] = valeur;
        return ReponsePatron{200, *venue, true};
    }
    // Answers a fixed address and palette without touching the state, hence false.
    if (r.methode == "POST" && r.segments == SegmentsPatronSuivi{"logo"})
        // The demo keeps no picture: the logo's colours are those of a lagoon.
        return ReponsePatron{200,
                             Json{{"url", "https://127.0.0.1/logo-" + r.etablissement + ".png"},
                                  {"palette", {{"principale", "#0F5D4E"}, {"fond", "#F4EEDF"}, {"accent", "#E8735A"}}}},
                             false};
    // A request is pending when it has no status or the status "en_attente".
    if (r.methode == "GET" && r.segments == SegmentsPatronSuivi{"validations"}) {
        Json liste = Json::array();
        for (const Json& v : r.etat.value("validations", Json::array()))
            if (texte(v, "statut").empty() || texte(v, "statut") == "en_attente") liste.push_back(v);
        return okPatronSuivi(liste);
    }
    // No route matched; the caller can try another module.
    return std::nullopt;
}

} // namespace

// Appends an open point to the "a_verifier" list, creating the list when it is missing or not an
// array.
void leverPoint(Json& etat, const Json& enveloppe, const Json& resultat, const std::string& maintenant) {
    if (!etat.contains("a_verifier") || !etat["a_verifier"].is_array()) etat["a_verifier"] = Json::array();
    const std::string type = texte(enveloppe, "type");
    std::string resume = texte(resultat, "message");
    // The result's message wins; otherwise a cancellation gets its own wording and any other
    // operation names its type.
    if (resume.empty()) resume = type == "ligne.annuler" ? "Plat annulé après cuisine" : "Opération à vérifier : " + type;
    // Ids number from the list size: with two points already, the new one is "pv-3".
    const std::string id = "pv-" + std::to_string(etat["a_verifier"].size() + 1);
    // The point has no "traite" field, so pointsOuverts counts it until the POST route marks it.
    etat["a_verifier"].push_back({{"id", id}, {"resume", resume}, {"cree_le", maintenant}, {"traite_le", nullptr},
                                  {"operation", texte(enveloppe, "id")}});
}

// The file travels inside a JSON body, its bytes Base64-encoded under "$fichier" with the content
// type under "$type".
ReponsePatron fichierPatron(const std::string& typeContenu, const std::string& octets) {
    return {200,
            Json{{"$fichier", QByteArray::fromStdString(octets).toBase64().toStdString()}, {"$type", typeContenu}},
            false};
}

// Builds the day of each of the account's venues and their summed sales, cash and orders; it
// always returns a response.
std::optional<ReponsePatron> groupePatron(const Json& etat, const Json& etablissements, const std::string& maintenant) {
    const std::string aujourdhui = jourBeninPatronSuivi(maintenant);
    Json totaux = {{"ventes", 0}, {"encaisse", 0}, {"commandes", 0}};
    Json liste = Json::array();
    // Only the venue whose id matches this server's configuration is computed from the live state.
    const std::string ici = texte(etat["configuration"]["etablissement"], "id");
    for (const Json& e : etablissements) {
        Json v{{"id", texte(e, "id")}, {"nom", texte(e, "nom")}, {"quartier", texte(e, "quartier")}};
        if (texte(e, "id") == ici) {
            // This venue's figures come from today's open dashboard; only the count of stock
            // alerts is kept.
            const Json t = tableauDeBord(etat, aujourdhui, true);
            v["relais_en_ligne"] = true;
            for (const char* cle : {"ventes", "encaisse", "commandes", "a_verifier"}) v[cle] = t[cle];
            v["stock_en_alerte"] = static_cast<long long>(t["stock_alertes"].size());
        } else {
            // The account's other venues run on their own servers: the demo knows their day only as
            // the seed tells it.
            v["relais_en_ligne"] = e.value("relais_en_ligne", false);
            // Other venues' figures are copied from their own entries.
            for (const char* cle : {"ventes", "encaisse", "commandes", "a_verifier", "stock_en_alerte"})
                v[cle] = entier(e, cle);
        }
        // Totals add the figures of every venue, live or copied.
        for (const char* cle : {"ventes", "encaisse", "commandes"}) totaux[cle] = totaux[cle].get<long long>() + entier(v, cle);
        liste.push_back(std::move(v));
    }
    return ReponsePatron{200, Json{{"totaux", totaux}, {"etablissements", liste}}, false};
}

extern const ModulePatron patronSuivi;
// Registers traiterPatronSuivi as the handler of this module.
const ModulePatron patronSuivi{traiterPatronSuivi};

} // namespace essai::lieu
