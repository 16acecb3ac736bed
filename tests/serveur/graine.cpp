// The seeded maquis "Chez Essai": what a demo or a test finds before anyone acts.
#include "serveur/etablissement.h"
#include "serveur/module.h"

#include <nlohmann/json.hpp>

namespace essai {
namespace {

// A floor-plan table; plan_x and plan_y give its position on its zone's plan.
Json table(const char* id, const char* nom, int places, const char* forme, int x, int y) {
    return Json{{"id", id}, {"nom_affiche", nom}, {"places", places}, {"forme", forme}, {"plan_x", x}, {"plan_y", y}};
}

// A dish starts available; carte marks the exceptions by setting fields after the call.
Json plat(const char* id, const char* nom, long long prix) {
    return Json{{"id", id}, {"nom", nom}, {"prix", prix}, {"epuise", false}};
}

// An option adds nothing to the price and is available unless the call says otherwise.
Json option(const char* id, const char* nom, long long supplement = 0, bool disponible = true) {
    return Json{{"id", id}, {"nom", nom}, {"supplement", supplement}, {"disponible", disponible}};
}

// Table ids run from t-1 to t-10 across both zones, so a table id alone identifies a table without
// its zone.
Json salle() {
    return Json{{"zones",
                 Json::array({
                     {{"id", "z-salle"},
                      {"nom", "Salle"},
                      {"couleur", "#1F4FD1"},
                      // Tables are 160 wide (340 when long): 40 units between them.
                      {"tables", Json::array({table("t-1", "1", 2, "carree", 20, 20),
                                              table("t-2", "2", 4, "carree", 220, 20),
                                              table("t-3", "3", 4, "ronde", 420, 20),
                                              table("t-4", "4", 6, "longue", 20, 220),
                                              table("t-5", "5", 2, "carree", 400, 220),
                                              table("t-6", "6", 8, "longue", 600, 220)})}},
                     {{"id", "z-terrasse"},
                      {"nom", "Terrasse"},
                      {"couleur", "#16643A"},
                      {"tables", Json::array({table("t-7", "T1", 4, "ronde", 20, 20),
                                              table("t-8", "T2", 4, "ronde", 220, 20),
                                              table("t-9", "T3", 2, "carree", 420, 20),
                                              table("t-10", "Paillote", 10, "longue", 20, 220)})}},
                 })}};
}

Json carte() {
    Json poisson = plat("p-poisson", "Poisson braisé", 4000);
    // The accompaniment takes exactly one choice (min 1, max 1), and the sauces take none up to
    // two. Fries add 500, fried onions add 200, and rice is listed but unavailable.
    poisson["groupes_options"] = Json::array({
        {{"id", "g-accompagnement"},
         {"nom", "Accompagnement"},
         {"choix_min", 1},
         {"choix_max", 1},
         {"options", Json::array({option("o-alloco", "Alloco"), option("o-attieke", "Attiéké"),
                                  option("o-frites", "Frites", 500), option("o-riz", "Riz", 0, false)})}},
        {{"id", "g-sauces"},
         {"nom", "Sauces"},
         {"choix_min", 0},
         {"choix_max", 2},
         {"options", Json::array({option("o-piment", "Piment"), option("o-moutarde", "Moutarde"),
                                  option("o-oignons", "Oignons frits", 200)})}},
    });
    Json porc = plat("p-porc", "Porc au four", 6000); // per kilogram
    porc["vendu_au_poids"] = true;
    Json jour = plat("p-jour", "Poisson du jour", 5000); // indicated price
    jour["prix_a_saisir"] = true;
    Json pate = plat("p-pate", "Pâte rouge", 1500);
    // Sold out from the start, so the menu shows an unavailable dish.
    pate["epuise"] = true;
    Json amiwo = plat("p-amiwo", "Amiwo au poulet", 2500);
    Json biere = plat("p-biere", "Bière 65 cl", 800);
    biere["code_barres"] = "6161100012345"; // scanned at the counter

    // Each category names the station its dishes go to: cuisine for the plates, bar for the
    // drinks.
    return Json{{"categories",
                 Json::array({
                     {{"id", "c-plats"},
                      {"nom", "Plats"},
                      {"poste", "cuisine"},
                      {"plats", Json::array({plat("p-poulet", "Poulet braisé", 3500), poisson, porc, jour,
                                             pate, amiwo})}},
                     {{"id", "c-boissons"},
                      {"nom", "Boissons"},
                      {"poste", "bar"},
                      {"plats", Json::array({biere, plat("p-sodabi", "Sodabi", 500),
                                             plat("p-bissap", "Jus de bissap", 600),
                                             plat("p-eau", "Eau minérale", 400)})}},
                 })}};
}

} // namespace

// Purchases of the last weeks that carried a phone number: a regular on a tab, a loyalty member
// without a name, a one-time takeaway customer.
static Json achatsClients() {
    // The fidelite flag defaults to false; only the loyalty-programme purchases set it.
    const auto achat = [](const char* telephone, const char* nom, const char* le, const char* libelle, int montant,
                          Json plats, bool fidelite = false) {
        return Json{{"telephone", telephone}, {"nom", nom},       {"le", le},         {"libelle", libelle},
                    {"montant", montant},     {"plats", plats},   {"fidelite", fidelite}};
    };
    // This local plat shadows the namespace's plat(): here a dish is only a name and a quantity.
    const auto plat = [](const char* nom, int quantite) { return Json{{"nom", nom}, {"quantite", quantite}}; };
    // Phone numbers are stored in the form each customer gave: with or without the country code,
    // spaced or not.
    return Json::array({
        achat("+22997112233", "Tonton Béni", "2026-11-28T19:10:00Z", "Sur place", 5600,
              Json::array({plat("Poulet braisé", 1), plat("Bière 65 cl", 4)})),
        achat("+22997112233", "Tonton Béni", "2026-12-05T20:00:00Z", "Sur place", 4800,
              Json::array({plat("Poisson braisé", 1), plat("Bière 65 cl", 1)})),
        achat("+22997112233", "Tonton Béni", "2026-12-12T19:40:00Z", "Reçu", 7100,
              Json::array({plat("Poulet braisé", 1), plat("Bière 65 cl", 3), plat("Pâte rouge", 1)})),
        achat("+229 01 96 77 88 99", "", "2026-12-02T12:30:00Z", "Points Zimo Fidélité", 3100,
              Json::array({plat("Amiwo au poulet", 1), plat("Jus de bissap", 1)}), true),
        achat("+229 01 96 77 88 99", "", "2026-12-13T13:00:00Z", "Points Zimo Fidélité", 2500,
              Json::array({plat("Amiwo au poulet", 1)}), true),
        achat("97556677", "Adjoa", "2026-12-14T18:15:00Z", "À emporter E-40", 8000,
              Json::array({plat("Poisson braisé", 2)})),
    });
}

Json Etablissement::graine() {
    // Counters start at 0 for commande, ticket and appel only; others such as facture, avoir or
    // mecef are created by compteur on first use. facture_normalisee set to true is what lets
    // demander accept invoice requests.
    Json etat{{"version", 1},
              {"configuration",
               {{"etablissement",
                 {{"id", "etab-essai"},
                  {"nom", "Chez Essai"},
                  {"nom_court", "chez-essai"},
                  {"quartier", "Cadjehoun"},
                  {"type_commerce", "restaurant"},
                  // The register's settings.
                  {"mode_encaissement", "serveur_encaisse"},
                  {"emporter_actif", true},
                  {"comptoir_payer_avant_envoi", false},
                  {"caisse_peut_commander_pour_table", true},
                  {"seuil_ecart_validation", 1000},
                  {"fidelite", true},
                  {"facture_normalisee", true}}},
                {"autorite", "serveur"},
                {"adresse_relais", nullptr},
                {"empreinte_certificat_relais", nullptr}}},
              {"equipe", {{"membres", Json::array()}}},
              // The owner's account of the owner space (a demo password, printed at start).
              {"patron",
               {{"nom_complet", "Rodrigue Houngbo"},
                {"telephone", "+22997000000"},
                {"mot_de_passe", "chez-essai"},
                // A second venue of the account: a shop that the owner runs as its manager.
                {"autres_etablissements",
                 Json::array({Json{{"id", "etab-boutique"},
                                   {"nom", "Boutique Essai"},
                                   {"nom_court", "boutique-essai"},
                                   {"quartier", "Ganhi"},
                                   {"type_commerce", "boutique"},
                                   {"mon_role", "gerant"}}})}}},
              {"salle", salle()},
              {"carte", carte()},
              {"sessions", Json::array()},
              {"commandes", Json::array()},
              {"tickets", Json::array()},
              {"appels", Json::array()},
              {"caisses", Json::array()},
              {"paiements", Json::array()},
              {"conversations", Json::array()},
              // Kept for the areas to come: tabs, stock, suppliers, promo codes, rewards, invoices.
              {"ardoises",
               Json::array({{{"id", "ar-beni"}, {"nom", "Tonton Béni"}, {"telephone", "+22997112233"},
                             {"solde", 4500}, {"plafond", 20000}, {"actif", true},
                             {"plus_ancienne_dette", "2026-12-01T19:30:00Z"}},
                            {{"id", "ar-rachidi"}, {"nom", "Rachidi"}, {"telephone", "96445566"},
                             {"solde", 18000}, {"plafond", 20000}, {"actif", true},
                             {"plus_ancienne_dette", "2026-11-20T12:00:00Z"}},
                            {{"id", "ar-ancien"}, {"nom", "Maman Pélagie"}, {"telephone", "+22995001122"},
                             {"solde", 2000}, {"plafond", 5000}, {"actif", false},
                             {"plus_ancienne_dette", "2026-10-02T12:00:00Z"}}})},
              {"stock", Json::array()},
              // The brewery of the seeded purchase order (modules.cpp), with its chat number.
              {"fournisseurs", Json::array({{{"id", "f-brasserie"}, {"nom", "Brasserie du Bénin"},
                                             {"telephone", "+229 97 00 11 22"}, {"note", "Livre le mardi"},
                                             {"actif", true}}})},
              {"codes_promo", Json::array()},
              {"recompenses", Json::array()},
              {"factures", Json::array()},
              // Past purchases of customers who left their number (the known customers' history).
              {"achats_clients", achatsClients()},
              {"compteurs", {{"commande", 0}, {"ticket", 0}, {"appel", 0}}}};

    // A few tables already open, so that the floor shows its colours: an order on the way, a call,
    // a bill asked. They are made by the venue's own operations.
    Etablissement lieu(std::move(etat));
    // Each seeded step is applied through the venue's own appliquer, as an operation sent by
    // m-koffi unless another author is given.
    const auto appliquer = [&lieu](const char* type, Json donnees, const char* auteur = "m-koffi") {
        lieu.appliquer(Json{{"type", type}, {"auteur", auteur}, {"donnees", std::move(donnees)}});
    };
    // Table 2 gets an open session with an order in progress.
    appliquer("session.ouvrir", {{"session", "s-graine-2"}, {"table", "t-2"}});
    appliquer("commande.envoyer",
              {{"commande", "c-graine-2"},
               {"type", "sur_place"},
               {"session", "s-graine-2"},
               {"note_cuisine", "Bien cuit"},
               {"lignes", Json::array({{{"id", "l-graine-1"}, {"plat", "p-poulet"}, {"quantite", 2}},
                                       {{"id", "l-graine-2"}, {"plat", "p-biere"}, {"quantite", 2}}})}});
    // A counter order sent 22 minutes ago: its ticket is late on the kitchen board.
    appliquer("commande.envoyer",
              {{"commande", "c-graine-comptoir"},
               {"type", "comptoir"},
               {"lignes", Json::array({{{"id", "l-graine-4"}, {"plat", "p-poisson"}, {"quantite", 1},
                                        {"options", Json::array({"o-alloco", "o-piment"})}, {"note", "Sans arêtes"}}})}});
    // Backdates both the counter order and the ticket its sending produced, taken as the last
    // ticket in the list. So this must run before any later operation appends another ticket.
    const std::string ilYa22 = iso8601(lieu.maintenant() - std::chrono::minutes(22));
    for (Json* objet : {essai::lieu::parId(lieu.etat()["commandes"], "c-graine-comptoir"), &lieu.etat()["tickets"].back()})
        (*objet)["cree_le"] = ilYa22;
    appliquer("session.ouvrir", {{"session", "s-graine-5"}, {"table", "t-5"}});
    // The call is pushed straight into appels rather than through an operation, and stamped now.
    lieu.etat()["appels"].push_back(
        {{"id", "a-graine-5"}, {"type", "appel"}, {"session", "s-graine-5"}, {"cree_le", iso8601(lieu.maintenant())}});
    appliquer("session.ouvrir", {{"session", "s-graine-8"}, {"table", "t-8"}});
    appliquer("commande.envoyer",
              {{"commande", "c-graine-8"},
               {"type", "sur_place"},
               {"session", "s-graine-8"},
               {"lignes", Json::array({{{"id", "l-graine-3"}, {"plat", "p-bissap"}, {"quantite", 3}}})}});
    // The line of table T2 is served before the bill is asked, so that session shows a requested
    // bill.
    appliquer("ligne.servir", {{"lignes", Json::array({"l-graine-3"})}});
    appliquer("session.demander_addition", {{"session", "s-graine-8"}});
    // The stock counts the sales made so far.
    lieu::semerStock(lieu.etat(), iso8601(lieu.maintenant()));
    lieu::semerModules(lieu.etat(), iso8601(lieu.maintenant()));
    // A customer's first order from the table's QR code, waiting for a waiter; a dish the kitchen
    // cannot make; a takeaway order ready to hand over.
    appliquer("session.ouvrir", {{"session", "s-graine-3"}, {"table", "t-3"}});
    // One timestamp shared by the orders pushed directly below and passed to semerFactures.
    const std::string maintenant = iso8601(lieu.maintenant());
    // Builds an order line already priced, with no discount, awaiting validation and not yet paid.
    const auto ligneClient = [&](const char* id, const char* plat, const char* nom, long long prix) {
        return Json{{"id", id}, {"plat", plat}, {"nom_plat", nom}, {"quantite", 1}, {"options", Json::array()},
                    {"note", ""}, {"prix_unitaire", prix}, {"montant", prix}, {"remise", 0},
                    {"statut", "a_valider"}, {"poste", "cuisine"}, {"payee", false}};
    };
    // Pushed directly rather than through commande.envoyer, so it keeps statut a_valider and its
    // own number.
    lieu.etat()["commandes"].push_back({{"id", "c-graine-3"}, {"type", "sur_place"}, {"numero", "C-90"},
                                        {"statut", "a_valider"}, {"session", "s-graine-3"}, {"cree_le", maintenant},
                                        {"lignes", Json::array({ligneClient("l-graine-6", "p-amiwo", "Amiwo au poulet", 2000)})}});
    // Flags the first line of the first order in the list as reported sold out.
    lieu.etat()["commandes"][0]["lignes"][0]["signalee_epuisee"] = true;
    Json aEmporter = ligneClient("l-graine-5", "p-amiwo", "Amiwo au poulet", 2000);
    // The line and its order are both set to prete, so the order reads as ready to hand over.
    aEmporter["statut"] = "prete";
    lieu.etat()["commandes"].push_back({{"id", "c-graine-e"}, {"type", "emporter"}, {"numero", "E-91"},
                                        {"statut", "prete"}, {"prenom_client", "Afi"}, {"cree_le", maintenant},
                                        {"lignes", Json::array({aEmporter})}});
    // A single promo code, replacing the empty array set above.
    lieu.etat()["codes_promo"] = Json::array(
        {{{"code", "BIENVENUE"}, {"type", "pourcentage"}, {"valeur", 10}, {"note", "Offert à la première visite"}}});
    // The owner's running offer that gives the amiwo its price of the moment, every day, all day.
    lieu.etat()["offres"] = Json::array({{{"id", "of-amiwo"}, {"nom", "Amiwo à prix d’ami"}, {"type", "prix"},
                                          {"valeur", 2000}, {"jours", {0, 1, 2, 3, 4, 5, 6}}, {"debut", "00:00"},
                                          {"fin", "00:00"}, {"categories", Json::array()},
                                          {"plats", Json::array({"p-amiwo"})}, {"du", nullptr}, {"au", nullptr},
                                          {"actif", true}}});
    // The loyalty programme and its customers; past invoices of the tax service.
    lieu::semerFidelite(lieu.etat());
    // Loyalty and invoices are seeded last: semerFidelite replaces the empty recompenses array,
    // and semerFactures sets the emecef settings and appends three past invoices.
    lieu::semerFactures(lieu.etat(), maintenant);
    // Moves the finished state out of the venue, which is discarded on return.
    return std::move(lieu.etat());
}

// Six members, one per role; only the gerant and patron roles may issue a credit note in avoir.
// Each member starts with an empty droits object.
void Etablissement::semerEquipe(Json& etat) {
    const auto membre = [](const char* id, const char* nom, const char* role, const char* pin) {
        return Json{{"id", id}, {"nom_affiche", nom}, {"role", role}, {"pin", pin}, {"droits", Json::object()}};
    };
    etat["equipe"]["membres"] = Json::array({
        membre("m-awa", "Awa", "caissier", "1234"),
        membre("m-koffi", "Koffi", "serveur", "2345"),
        membre("m-chantal", "Chantal", "gerant", "3456"),
        membre("m-rodrigue", "Rodrigue", "patron", "4567"),
        membre("m-fifame", "Fifamè", "cuisine", "5678"),
        membre("m-sena", "Sèna", "bar", "6789"),
    });
}

} // namespace essai
