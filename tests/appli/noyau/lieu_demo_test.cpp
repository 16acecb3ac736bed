// The demo venue behind the fake server: a whole shift driven by operations signed as the device
// signs them, the venue kept in a file and read back at a restart, the refusals staff meet, and
// the members' lockout that ends when the sign-in screen says.
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/erreur_api.h"
#include "noyau/operations.h"

#include "commun/attendre.h"
#include "serveur/etablissement.h"
#include "serveur/serveur_factice.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using essai::attendre;
using essai::ServeurFactice;

namespace {

// A cash register paired with the seeded venue, a cashier signed in, its own database file.
class LieuDemo : public ::testing::Test {
protected:
    // The order matters. The clock and the file are set before the device is added, so the device
    // record is kept in the file. `jetonMembre` is still empty during `brancher()`, so the member
    // token is set once sign-in has given it.
    LieuDemo() {
        serveur = std::make_unique<ServeurFactice>();
        serveur->semerEquipe();
        serveur->poserHorloge([this] { return instant; });
        EXPECT_TRUE(serveur->conserverDans(fichier()));
        jeton = serveur->ajouterAppareil("app-caisse", "caisse", cle.publiqueSpki());
        brancher();
        const Json connexion = attendre(api->ecrire("/equipe/connexion", Json{{"membre", "m-awa"}, {"pin", "1234"}}));
        jetonMembre = connexion["jeton_membre"].get<std::string>();
        api->poserJetonMembre(jetonMembre);
    }

    // The file lives in the temporary folder, which is removed with the fixture.
    QString fichier() const { return dossier.filePath("lieu.json"); }

    // The device's client and queue, on the server as it is now.
    void brancher() {
        // `operations` is destroyed first because it holds `*api` and `*base`. `base` goes next,
        // before a new client and database are built.
        operations.reset();
        base.reset();
        api = std::make_unique<Api>(serveur->url(), nullptr, serveur->racines());
        api->poserJetonAppareil(jeton);
        // After a restart, the member token already obtained is given back, so the member stays
        // signed in.
        if (!jetonMembre.empty()) api->poserJetonMembre(jetonMembre);
        // The device database reuses the same file in the temporary folder, so the local queue
        // survives `brancher()`.
        base = std::make_unique<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        operations = std::make_unique<Operations>(*api, *base, cle);
    }

    // The server process ends and starts again on its file.
    void redemarrerServeur() {
        // The old server is destroyed before a new one opens the same file. The new server is not
        // seeded with the team, so members and devices must come from the file.
        serveur.reset();
        serveur = std::make_unique<ServeurFactice>();
        serveur->poserHorloge([this] { return instant; });
        ASSERT_TRUE(serveur->conserverDans(fichier()));
        brancher();
    }

    // Runs one operation through the device's queue as `identite` and waits for its result.
    // Options such as the PIN go through `options`.
    Resultat agir(const std::string& type, Json donnees, OptionsExecution options = {}) {
        return attendre(operations->executer(identite, type, std::move(donnees), std::move(options)));
    }
    Json lire(const std::string& chemin) { return attendre(api->lire(chemin)); }
    // These five reads are compared before and after the restart.
    Json lectures() {
        return Json{{"salle", lire("/salle")},
                    {"detail", lire("/sessions/s-1/detail")},
                    {"caisse", lire("/equipe/ma-caisse")},
                    {"tickets", lire("/cuisine/tickets")},
                    {"menu", lire("/menus/chez-essai")}};
    }
    // The pointer points into `salle` and is valid only while `salle` lives. It is null when no
    // zone holds the table.
    const Json* table(const Json& salle, const std::string& id) {
        for (const Json& zone : salle["zones"])
            for (const Json& t : zone["tables"])
                if (t["id"] == id) return &t;
        return nullptr;
    }

    // A fixed instant keeps the seeded dates and the offer hours the same on every run.
    std::chrono::system_clock::time_point instant = std::chrono::system_clock::from_time_t(1797000000);
    QTemporaryDir dossier;
    std::unique_ptr<ServeurFactice> serveur;
    CleAppareil cle = CleAppareil::creer();
    std::string jeton;
    std::string jetonMembre;
    std::unique_ptr<Api> api;
    std::unique_ptr<BaseLocale> base;
    std::unique_ptr<Operations> operations;
    // The venue, device and member that every operation is signed as.
    Identite identite{"etab-essai", "app-caisse", "m-awa"};
};

// Builds an order line with an empty note and, by default, no options.
Json ligne(const char* id, const char* plat, int quantite, Json options = Json::array()) {
    return Json{{"id", id}, {"plat", plat}, {"quantite", quantite}, {"options", std::move(options)}, {"note", ""}};
}

TEST_F(LieuDemo, UnServiceEntierPuisUnRedemarrageDonneLesMemesLectures) {
    const Json salle = lire("/salle");
    // The seeded room has two zones and tables in four different states.
    ASSERT_EQ(salle["zones"].size(), 2u);
    EXPECT_EQ((*table(salle, "t-1"))["couleur"], "libre");
    EXPECT_EQ((*table(salle, "t-2"))["couleur"], "occupee");
    EXPECT_EQ((*table(salle, "t-5"))["couleur"], "appel");
    EXPECT_EQ((*table(salle, "t-8"))["couleur"], "addition");
    // No register is open for this member yet.
    EXPECT_TRUE(lire("/equipe/ma-caisse").is_null());

    // Opening a register needs the member's PIN, passed in the options.
    EXPECT_EQ(agir("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 10000}},
                   {.pin = "1234"})
                  .resultat,
              IssueOperation::acceptee);
    EXPECT_EQ(agir("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}}).resultat, IssueOperation::acceptee);
    Json porc = ligne("l-3", "p-porc", 1);
    porc["poids_g"] = 333; // 6 000 F the kilogram
    Json jour = ligne("l-4", "p-jour", 1);
    // The dish of the day carries a price entered by the staff.
    jour["prix"] = 4500;
    const Resultat envoi = agir("commande.envoyer",
                                {{"commande", "c-1"},
                                 {"type", "sur_place"},
                                 {"session", "s-1"},
                                 {"note_cuisine", ""},
                                 {"lignes", Json::array({ligne("l-1", "p-poisson", 2, {"o-frites", "o-piment", "o-oignons"}),
                                                         ligne("l-2", "p-biere", 3), porc, jour})}});
    EXPECT_EQ(envoi.resultat, IssueOperation::acceptee) << envoi.code.value_or("") << " " << envoi.message.value_or("");

    // Priced by the venue: options added, the weight to the nearest 5 F, the entered price.
    const Json detail = lire("/sessions/s-1/detail");
    // The total is (4000 + 500 + 200) × 2 = 9400 for the fish, plus 800 × 3 = 2400 for the beer,
    // plus the pork, plus 4500 for the dish of the day. The pork is 333 g at 6000 F/kg, which is
    // 1998 F, rounded to 2000. The total is 18300.
    const long long total = (4000 + 500 + 200) * 2 + 800 * 3 + 2000 + 4500;
    EXPECT_EQ(detail["total"], total);
    // Option names come back in the order they were chosen.
    EXPECT_EQ(detail["lignes"][0]["options"], Json::array({"Frites", "Piment", "Oignons frits"}));
    EXPECT_EQ((*table(lire("/salle"), "t-1"))["reste_a_payer"], total);
    // One ticket per station; the query picks the station.
    EXPECT_EQ(lire("/cuisine/tickets?poste=bar").size(), 2u); // this order's and the seeded table's
    const Json cuisine = lire("/cuisine/tickets?poste=cuisine");
    ASSERT_FALSE(cuisine.empty());
    // The table is named "1" as text. The kitchen ticket holds three lines: the fish, the pork and
    // the dish of the day, since the beer goes to the bar.
    EXPECT_EQ(cuisine.back()["table"], "1");
    EXPECT_EQ(cuisine.back()["lignes"].size(), 3u);

    EXPECT_EQ(agir("ligne.servir", {{"lignes", Json::array({"l-1", "l-2", "l-3", "l-4"})}}).resultat, IssueOperation::acceptee);
    // Serving every line removes this order's ticket from the kitchen list.
    EXPECT_EQ(lire("/cuisine/tickets?poste=cuisine").size(), cuisine.size() - 1); // handed over
    // The first payment is 5000 by mobile money, with its SMS reference.
    EXPECT_EQ(agir("paiement.enregistrer", {{"paiement", "p-1"},
                                            {"caisse", "k-1"},
                                            {"moyen", "mtn_momo"},
                                            {"montant", 5000},
                                            {"pourboire", 0},
                                            {"mode_part", "libre"},
                                            {"session", "s-1"},
                                            {"reference_sms", "MP2612141"}})
                  .resultat,
              IssueOperation::acceptee);
    // The second payment settles the rest in cash, with a 500 tip and 20000 handed over. After it,
    // the table shows as free.
    EXPECT_EQ(agir("paiement.enregistrer", {{"paiement", "p-2"},
                                            {"caisse", "k-1"},
                                            {"moyen", "especes"},
                                            {"montant", total - 5000},
                                            {"pourboire", 500},
                                            {"mode_part", "tout"},
                                            {"session", "s-1"},
                                            {"montant_recu", 20000}})
                  .resultat,
              IssueOperation::acceptee);
    EXPECT_EQ((*table(lire("/salle"), "t-1"))["couleur"], "libre");

    // The blind count: the float, the cash and the tip are in the drawer.
    const long long attendu = 10000 + (total - 5000) + 500;
    const Resultat cloture = agir("caisse.cloturer",
                                  {{"caisse", "k-1"}, {"comptage", {{"10000", attendu / 10000}, {"100", attendu % 10000 / 100}}}},
                                  {.pin = "1234"});
    ASSERT_EQ(cloture.resultat, IssueOperation::acceptee);
    ASSERT_TRUE(cloture.etat.has_value());
    EXPECT_EQ((*cloture.etat)["caisse"]["statut"], "cloturee");
    EXPECT_EQ((*cloture.etat)["caisse"]["ecart"], 0);
    // Mobile money is totalled per means of payment, here 5000 for mtn_momo.
    EXPECT_EQ((*cloture.etat)["caisse"]["mobile_money"], Json({{"mtn_momo", 5000}}));

    // Nothing of it is lost when the server stops: the same reads, the device and the member still
    // known, an operation sent again applied once.
    const Json avant = lectures();
    // The sixth recorded operations POST is resent. The assertion checks that it is a payment, and
    // the later count of 2 payments shows it was not applied again.
    const essai::RequeteHttp paiement = serveur->requetes("POST", "/v1/operations").at(5);
    ASSERT_EQ(paiement.json()["operations"][0]["type"], "paiement.enregistrer");
    const Json resultat = attendre(api->ecrire("/operations", paiement.json()));
    // The file must exist before the server stops, or the restart would start from nothing.
    ASSERT_TRUE(QFile::exists(fichier()));
    redemarrerServeur();
    EXPECT_EQ(lectures(), avant);
    // After the restart, the resent payment gets the same response as before the restart.
    EXPECT_EQ(attendre(api->ecrire("/operations", paiement.json())), resultat);
    EXPECT_EQ(serveur->lieu().etat()["paiements"].size(), 2u);
}

// The owner's timed offers change the price of the moment: on the staff menu, on a scanned article
// and on the order lines, the best price for the customer; a stopped offer, another day or another
// hour changes nothing.
TEST_F(LieuDemo, LesOffresEnCoursDonnentLePrixDuMoment) {
    // 2026-12-11 is a Friday (4), 15:40 in Benin.
    const auto offre = [](const char* id, const char* type, int valeur, Json jours, const char* debut, const char* fin,
                          Json categories, Json plats) {
        return Json{{"id", id},       {"nom", id},         {"type", type},     {"valeur", valeur},
                    {"jours", jours}, {"debut", debut},    {"fin", fin},       {"categories", categories},
                    {"plats", plats}, {"du", nullptr},     {"au", nullptr},    {"actif", true}};
    };
    // The offers are written straight into the server's state. Day 4 is Friday and day 0 is
    // Monday.
    Json& offres = serveur->lieu().etat()["offres"];
    offres = Json::array({offre("boissons", "pourcentage", 20, {4}, "15:00", "19:00", {"c-boissons"}, Json::array()),
                          offre("biere-500", "prix", 500, {0, 1, 2, 3, 4, 5, 6}, "15:00", "16:00", Json::array(), {"p-biere"}),
                          offre("arretee", "prix", 100, {4}, "00:00", "23:59", Json::array(), {"p-poulet"}),
                          offre("lundi", "pourcentage", 50, {0}, "00:00", "23:59", {"c-plats"}, Json::array()),
                          offre("soir", "pourcentage", 50, {4}, "18:00", "23:00", {"c-plats"}, Json::array())});
    // The third offer is stopped after being built, so it must have no effect.
    offres[2]["actif"] = false;

    // Gives `prix_du_moment` when the menu has it, otherwise the plain price. It gives −1 for an
    // unknown dish.
    const auto prixDuMenu = [&](const char* id) {
        const Json menu = lire("/menus/chez-essai");
        for (const Json& c : menu["categories"])
            for (const Json& p : c["plats"])
                if (p["id"] == id) return p.value("prix_du_moment", p["prix"].get<long long>());
        return -1LL;
    };
    EXPECT_EQ(prixDuMenu("p-biere"), 500);   // 800 F: −20 % gives 640, the fixed price 500 is better
    EXPECT_EQ(prixDuMenu("p-bissap"), 480);  // 600 F − 20 %
    EXPECT_EQ(prixDuMenu("p-poulet"), 3500); // stopped, Monday only, this evening only
    // Scanning the beer's barcode gives the same price of the moment as the menu.
    EXPECT_EQ(lire("/equipe/articles/code-barres/6161100012345")["prix_du_moment"], 500);

    ASSERT_EQ(agir("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}}).resultat, IssueOperation::acceptee);
    const Resultat envoi = agir("commande.envoyer", {{"commande", "c-1"},
                                                     {"type", "sur_place"},
                                                     {"session", "s-1"},
                                                     {"note_cuisine", ""},
                                                     {"lignes", Json::array({ligne("l-1", "p-biere", 2), ligne("l-2", "p-poulet", 1)})}});
    ASSERT_EQ(envoi.resultat, IssueOperation::acceptee) << envoi.message.value_or("");
    // Each order line takes the price of the moment: 2 × 500 for the beer plus 3500 for the
    // chicken, 4500 in all.
    EXPECT_EQ(lire("/sessions/s-1/detail")["total"], 2 * 500 + 3500);

    // An hour later the fixed price is over; the category's −20 % still runs.
    instant += std::chrono::hours(1);
    // The beer's fixed-price offer ran from 15:00 to 16:00, so only the 20 % is left: 800 − 160 =
    // 640.
    EXPECT_EQ(prixDuMenu("p-biere"), 640);
}

// The seed's price of the moment of the amiwo comes from an offer the owner sees running, at any hour
// of any day (an offer whose start and end hour are the same runs all day).
TEST_F(LieuDemo, LePrixDuMomentDeLaGraineVientDUneOffreEnCours) {
    // The offsets from the fixed instant are 0 minutes, 1 minute, 12 hours, 23 h 59 and 3 days 7
    // hours, spreading the checks over hours and days.
    for (const int minutes : {0, 1, 12 * 60, 23 * 60 + 59, 3 * 24 * 60 + 7 * 60}) {
        instant = std::chrono::system_clock::from_time_t(1797000000) + std::chrono::minutes(minutes);
        long long prix = -1;
        const Json menu = lire("/menus/chez-essai");
        for (const Json& c : menu["categories"])
            for (const Json& p : c["plats"])
                if (p["id"] == "p-amiwo") prix = p.value("prix_du_moment", -1LL);
        EXPECT_EQ(prix, 2000) << minutes;
        bool change = false;
        // `patron` reads the owner's offer list directly and gives status and body. `change` is
        // set by the call.
        const auto offres = serveur->lieu().patron("GET", "/patron/etab-essai/offres", Json(), change);
        ASSERT_TRUE(offres);
        ASSERT_EQ(offres->second.size(), 1u);
        EXPECT_EQ(offres->second[0]["plats"], Json::array({"p-amiwo"}));
        EXPECT_EQ(offres->second[0]["active_maintenant"], true) << minutes;
    }
    // Stopped by the owner, the dish is back to its own price.
    serveur->lieu().etat()["offres"][0]["actif"] = false;
    const Json menu = lire("/menus/chez-essai");
    for (const Json& c : menu["categories"])
        for (const Json& p : c["plats"]) {
            if (p["id"] == "p-amiwo") {
                // When no offer applies, the menu leaves out `prix_du_moment` entirely.
                EXPECT_FALSE(p.contains("prix_du_moment"));
            }
        }
}

TEST_F(LieuDemo, LesRefusQueLEquipeRencontre) {
    // An opening float of 0 is accepted.
    ASSERT_EQ(agir("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 0}},
                   {.pin = "1234"})
                  .resultat,
              IssueOperation::acceptee);
    ASSERT_EQ(agir("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}}).resultat, IssueOperation::acceptee);
    struct Cas {
        const char* type;
        Json donnees;
        const char* code;
    };
    const auto commande = [](const char* id, Json ligneDemandee) {
        return Json{{"commande", id}, {"type", "sur_place"}, {"session", "s-1"}, {"lignes", Json::array({ligneDemandee})}};
    };
    Json sansPoids = ligne("l-2", "p-porc", 1);
    // Each case gives one refusal code. Table t-1 already holds s-1. t-99 does not exist. The
    // first dish is sold out. The fish has no options, then an option it does not offer, then four
    // options. The dish of the day has no price. The pork has no weight. Nothing is owed yet on
    // the session. Register k-9 is not open. The line is unknown.
    const Cas cas[] = {
        {"session.ouvrir", {{"session", "s-2"}, {"table", "t-1"}}, "etat_invalide"},
        {"session.ouvrir", {{"session", "s-2"}, {"table", "t-99"}}, "introuvable"},
        {"commande.envoyer", commande("c-1", ligne("l-1", "p-pate", 1)), "plat_epuise"},
        {"commande.envoyer", commande("c-2", ligne("l-1", "p-poisson", 1)), "option_invalide"},
        {"commande.envoyer", commande("c-3", ligne("l-1", "p-poisson", 1, {"o-riz"})), "option_invalide"},
        {"commande.envoyer", commande("c-4", ligne("l-1", "p-poisson", 1, {"o-alloco", "o-piment", "o-moutarde", "o-oignons"})),
         "option_invalide"},
        {"commande.envoyer", commande("c-5", ligne("l-1", "p-jour", 1)), "prix_a_saisir"},
        {"commande.envoyer", commande("c-6", sansPoids), "donnees_invalides"},
        {"paiement.enregistrer",
         {{"paiement", "p-1"}, {"caisse", "k-1"}, {"moyen", "especes"}, {"montant", 100}, {"session", "s-1"}},
         "deja_paye"},
        {"paiement.enregistrer",
         {{"paiement", "p-1"}, {"caisse", "k-9"}, {"moyen", "especes"}, {"montant", 100}, {"session", "s-1"}},
         "caisse_fermee"},
        {"ligne.servir", {{"lignes", Json::array({"l-inconnue"})}}, "introuvable"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.donnees.dump());
        const Resultat r = agir(c.type, c.donnees);
        EXPECT_EQ(r.resultat, IssueOperation::refusee);
        EXPECT_EQ(r.code.value_or(""), c.code);
    }
    // A payment above what is left, a reused SMS reference.
    ASSERT_EQ(agir("commande.envoyer", commande("c-7", ligne("l-1", "p-poulet", 1))).resultat, IssueOperation::acceptee);
    const Json paiement{{"paiement", "p-2"}, {"caisse", "k-1"}, {"moyen", "moov_money"},
                        {"montant", 1000},   {"session", "s-1"}, {"reference_sms", "REF123456"}};
    Json tropCher = paiement;
    tropCher["montant"] = 3501;
    EXPECT_EQ(agir("paiement.enregistrer", tropCher).code.value_or(""), "montant_invalide");
    EXPECT_EQ(agir("paiement.enregistrer", paiement).resultat, IssueOperation::acceptee);
    Json memeReference = paiement;
    memeReference["paiement"] = "p-3";
    // A new payment id does not get past an SMS reference already used, so only one payment is
    // stored.
    EXPECT_EQ(agir("paiement.enregistrer", memeReference).code.value_or(""), "reference_sms_deja_utilisee");
    EXPECT_EQ(serveur->lieu().etat()["paiements"].size(), 1u);
}

// The customer's first order of table 3, seeded waiting for a waiter: once accepted it is made
// like any other, and what staff do to its line touches that line alone.
TEST_F(LieuDemo, LaPremiereCommandeDuClientValideeVaEnCuisine) {
    // Finds the kitchen ticket for a table by its label, or gives null.
    const auto ticketDe = [this](const std::string& table) -> Json {
        for (const Json& t : lire("/cuisine/tickets?poste=cuisine"))
            if (t["table"] == table) return t;
        return Json();
    };
    ASSERT_TRUE(ticketDe("3").is_null());
    // Moving the clock 10 minutes shows the ticket is dated at validation, not at seeding.
    instant += std::chrono::minutes(10);
    ASSERT_EQ(agir("commande.valider", {{"commande", "c-graine-3"}}).resultat, IssueOperation::acceptee);
    const Json ticket = ticketDe("3");
    ASSERT_FALSE(ticket.is_null());
    EXPECT_EQ(ticket["statut"], "nouveau");
    EXPECT_EQ(ticket["cree_le"], essai::iso8601(instant));
    ASSERT_EQ(ticket["lignes"].size(), 1u);
    EXPECT_EQ(ticket["lignes"][0]["nom_plat"], "Amiwo au poulet");

    // Cancelling the line shown on table 3 cancels that line, not a line of another order.
    const Json ligneTable = lire("/sessions/s-graine-3/detail")["lignes"][0];
    ASSERT_EQ(agir("ligne.annuler", {{"ligne", ligneTable["id"]}, {"motif", "Erreur de saisie"}}).resultat,
              IssueOperation::acceptee);
    EXPECT_EQ(lire("/sessions/s-graine-3/detail")["lignes"][0]["statut"], "annulee");
    // Only the cancelled amiwo line may show as cancelled on the kitchen board.
    for (const Json& t : lire("/cuisine/tickets"))
        for (const Json& l : t["lignes"]) {
            if (l["nom_plat"] != "Amiwo au poulet") {
                EXPECT_NE(l["statut"], "annulee") << t.dump();
            }
        }

    // A dish the kitchen reports sold out: the waiter's alert is as old as the report, not the order.
    instant += std::chrono::minutes(5);
    ASSERT_EQ(agir("ligne.signaler_epuisee", {{"lignes", Json::array({"l-graine-2"})}}).resultat,
              IssueOperation::acceptee);
    bool vue = false;
    const Json salle = lire("/salle");
    for (const Json& alerte : salle["alertes"])
        if (alerte["type"] == "plat_epuise" && alerte["ligne"] == "l-graine-2") {
            vue = true;
            // The alert's date must equal the clock after the 5-minute move.
            EXPECT_EQ(alerte["cree_le"], essai::iso8601(instant));
        }
    EXPECT_TRUE(vue);
}

// The kitchen board follows what the waiter does to the lines: moved lines go with their new table,
// a ticket left with nothing to make leaves the board.
TEST_F(LieuDemo, LesTicketsSuiventLesPlatsDeplacesAnnulesOuEpuises) {
    ASSERT_EQ(agir("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}}).resultat, IssueOperation::acceptee);
    ASSERT_EQ(agir("commande.envoyer", {{"commande", "c-1"},
                                        {"type", "sur_place"},
                                        {"session", "s-1"},
                                        {"lignes", Json::array({ligne("l-1", "p-poulet", 1), ligne("l-2", "p-amiwo", 1)})}})
                  .resultat,
              IssueOperation::acceptee);
    // The lines of each table's tickets on the kitchen board.
    const auto tableau = [this] {
        // Groups line ids by table label, using "-" for a ticket whose table is not text.
        std::map<std::string, std::vector<std::string>> parTable;
        for (const Json& t : lire("/cuisine/tickets?poste=cuisine"))
            for (const Json& l : t["lignes"])
                parTable[t["table"].is_string() ? t["table"].get<std::string>() : "-"].push_back(l["id"].get<std::string>());
        return parTable;
    };
    ASSERT_EQ(tableau()["1"], (std::vector<std::string>{"l-1", "l-2"}));

    // l-1 moves to table 5's seeded session, and its ticket line moves with it.
    ASSERT_EQ(agir("lignes.deplacer", {{"lignes", Json::array({"l-1"})}, {"session_destination", "s-graine-5"}}).resultat,
              IssueOperation::acceptee);
    EXPECT_EQ(tableau()["1"], std::vector<std::string>{"l-2"});
    EXPECT_EQ(tableau()["5"], std::vector<std::string>{"l-1"});

    ASSERT_EQ(agir("ligne.annuler", {{"ligne", "l-2"}, {"motif", "Client a changé d’avis"}}).resultat,
              IssueOperation::acceptee);
    // `tableau()` builds a new map on each call, so `count` here is not affected by the earlier
    // `[]` lookups. With its last line cancelled, table 1's ticket has left the board.
    EXPECT_EQ(tableau().count("1"), 0u);
    ASSERT_EQ(agir("ligne.signaler_epuisee", {{"lignes", Json::array({"l-1"})}}).resultat, IssueOperation::acceptee);
    EXPECT_EQ(tableau()["5"], std::vector<std::string>{"l-1"}); // reported, still to confirm
    // Once the sold-out report is confirmed, the line leaves the board, and with it table 5's
    // ticket.
    ASSERT_EQ(agir("ligne.confirmer_epuisee", {{"lignes", Json::array({"l-1"})}}).resultat, IssueOperation::acceptee);
    EXPECT_EQ(tableau().count("5"), 0u);
}

// A weighed dish's weight goes to the kitchen first among the line's options, written as the order
// screen writes it; the order's own line keeps the options chosen.
TEST_F(LieuDemo, LePoidsDUnPlatPeseVaEnCuisine) {
    ASSERT_EQ(agir("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}}).resultat, IssueOperation::acceptee);
    // Under 1000 g the weight is written in grams. From 1000 g it is written in kilograms, with a
    // decimal comma and no trailing zeros: 1250 becomes "1,25 kg" and 2000 becomes "2 kg".
    const std::vector<std::pair<long long, const char*>> poids{
        {750, "750 g"}, {1250, "1,25 kg"}, {2000, "2 kg"}, {1005, "1,005 kg"}, {1, "1 g"}};
    Json lignes = Json::array({ligne("l-poulet", "p-poulet", 1)});
    for (size_t i = 0; i < poids.size(); ++i) {
        Json porc = ligne(("l-" + std::to_string(i)).c_str(), "p-porc", 1);
        porc["poids_g"] = poids[i].first;
        lignes.push_back(porc);
    }
    ASSERT_EQ(agir("commande.envoyer", {{"commande", "c-1"}, {"type", "sur_place"}, {"session", "s-1"}, {"lignes", lignes}})
                  .resultat,
              IssueOperation::acceptee);

    // Maps each line id to its options across all kitchen tickets.
    std::map<std::string, Json> options;
    for (const Json& t : lire("/cuisine/tickets?poste=cuisine"))
        for (const Json& l : t["lignes"])
            options[l["id"].get<std::string>()] = l["options"];
    for (size_t i = 0; i < poids.size(); ++i)
        EXPECT_EQ(options["l-" + std::to_string(i)], Json::array({poids[i].second})) << poids[i].first;
    EXPECT_EQ(options["l-poulet"], Json::array());
    const Json detail = lire("/sessions/s-1/detail");
    // In the session detail the weight is not added to the options, so every line there still has
    // none.
    for (const Json& l : detail["lignes"])
        EXPECT_EQ(l["options"], Json::array()) << l["id"];
}

TEST_F(LieuDemo, LeVerrouillageDureCinqMinutesPuisSeLeve) {
    // Gives 200 on success, or the HTTP status carried by the ErreurApi.
    const auto connecter = [this](const char* pin) {
        try {
            attendre(api->ecrire("/equipe/connexion", Json{{"membre", "m-koffi"}, {"pin", pin}}));
            return 200;
        } catch (const ErreurApi& e) {
            return e.statut;
        }
    };
    // Five wrong PINs each give 401. The next attempt is locked.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(connecter("0000"), 401);
    EXPECT_EQ(connecter("2345"), 423); // the right code too, while locked
    // 4 minutes 59 seconds after the lock the member is still locked out. One more second reaches
    // five minutes, and the lock lifts.
    instant += std::chrono::minutes(4) + std::chrono::seconds(59);
    EXPECT_EQ(connecter("2345"), 423);
    instant += std::chrono::seconds(1);
    EXPECT_EQ(connecter("2345"), 200);
    EXPECT_EQ(connecter("0000"), 401); // the count starts again
    EXPECT_EQ(connecter("2345"), 200);
}

TEST_F(LieuDemo, UnAppareilLieEtSesCodesSurviventAuRedemarrage) {
    // Two pairing codes are added, and only the first is used.
    serveur->ajouterCodeLiaison("246810", "cuisine");
    serveur->ajouterCodeLiaison("135790", "bar");
    // A client with no device token, as a device has before pairing.
    Api cuisine(serveur->url(), nullptr, serveur->racines());
    const Json liaison = attendre(cuisine.ecrire(
        "/appareils/lier", Json{{"code", "246810"}, {"cle_publique", CleAppareil::creer().publiqueSpki()}, {"nom", "Cuisine"}}));
    redemarrerServeur();
    Api apres(serveur->url(), nullptr, serveur->racines());
    apres.poserJetonAppareil(liaison["jeton_appareil"].get<std::string>());
    EXPECT_EQ(attendre(apres.lire("/appareils/configuration"))["appareil"]["type"], "cuisine");
    // The used code is gone after the restart, and the unused one remains.
    EXPECT_EQ(serveur->codesLiaison(), (std::map<std::string, std::string>{{"135790", "bar"}}));
    EXPECT_EQ(lire("/equipe/membres").size(), 6u); // the member's session kept too
}

TEST_F(LieuDemo, ChaqueChangementEstAnnonceEnTempsReel) {
    QWebSocket canal;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The fake server's root certificates are given as CAs, so the TLS handshake with it can
    // complete.
    tls.setCaCertificates(serveur->racines());
    canal.setSslConfiguration(tls);
    std::vector<Json> recus;
    QObject::connect(&canal, &QWebSocket::textMessageReceived,
                     [&](const QString& texte) { recus.push_back(Json::parse(texte.toStdString())); });
    QNetworkRequest requete(api->tempsReel());
    // The real-time channel is opened with the device token, not the member token.
    requete.setRawHeader("Authorization", QByteArray("Bearer ") + jeton.c_str());
    canal.open(requete);
    ASSERT_TRUE(essai::attendreQue([&] { return recus.size() == 1; })); // "connecte"

    EXPECT_EQ(agir("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}}).resultat, IssueOperation::acceptee);
    ASSERT_TRUE(essai::attendreQue([&] { return recus.size() == 2; }));
    // An accepted operation is announced with only its event name and type.
    EXPECT_EQ(recus[1], (Json{{"evenement", "operation"}, {"type", "session.ouvrir"}}));
    EXPECT_EQ(agir("session.ouvrir", {{"session", "s-2"}, {"table", "t-1"}}).resultat, IssueOperation::refusee); // no change
    serveur->messageClient("Ma commande est prête ?");
    // The count goes straight from 2 to 3 with the customer message, so the refused operation
    // announced nothing.
    ASSERT_TRUE(essai::attendreQue([&] { return recus.size() == 3; }));
    EXPECT_EQ(recus[2]["evenement"], "message_client");
    const Json conversations = lire("/equipe/conversations");
    ASSERT_EQ(conversations.size(), 1u);
    // The customer's message starts one conversation with one unread message.
    EXPECT_EQ(conversations[0]["a_lire"], 1);
    EXPECT_EQ(conversations[0]["messages"][0]["texte"], "Ma commande est prête ?");
    // The socket is closed before the fixture tears down the server.
    canal.abort();
}

} // namespace
