// The owner's home page against the demo venue: the day's figures follow what the staff record,
// today is read again every 30 s and a past day once, and the wording follows the answer.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "patron/suivi/page_aujourdhui.h"

#include "moteur/elements/disposition.h"
#include "moteur/navigation/portee_etat.h"

#include <limits>

using namespace essai_patron;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

format::Instant instantAujourdhui(const char* iso) {
    return format::lireInstant(iso);
}

// Benin is UTC+1, so each UTC instant below is one hour earlier than the Benin time in its
// comment. The cases sit on both sides of the two switches: 04:59 is still "Bonsoir" and 05:00 is
// "Bonjour", 16:59 is "Bonjour" and 17:00 is "Bonsoir". Late evening (23:30) stays "Bonsoir".
TEST(Aujourdhui, SalutationSelonLHeureDuBenin) {
    const std::pair<const char*, const char*> cas[] = {
        {"2025-03-04T15:59:00Z", "Bonjour"}, // 16:59 in Benin
        {"2025-03-04T16:00:00Z", "Bonsoir"}, // 17:00
        {"2025-03-04T03:59:00Z", "Bonsoir"}, // 04:59
        {"2025-03-04T04:00:00Z", "Bonjour"}, // 05:00
        {"2025-03-04T22:30:00Z", "Bonsoir"}, // 23:30
    };
    // Streaming the ISO string into the expectation labels any failing case with its instant.
    for (const auto& [iso, attendu] : cas) EXPECT_EQ(aujourdhui::salutation(instantAujourdhui(iso)), attendu) << iso;
}

// Each share is in basis points, where 10000 is the whole. In {1, 19999} the total is 20000, so
// the exact shares are 0.5 and 9999.5; both round up to 1 and 10000, and the result may sum to
// more than 10000. A share that rounds to zero is raised to 1, as the 1 out of 1000001 case shows.
TEST(Aujourdhui, PartsEnPointsDeBaseSansDebordement) {
    // With max the total and amount × 10000 both overflow int64_t, so the expected 5000/5000 and
    // 7500/2500 hold only if partsDeBase divides without forming those products. In {max/2, max/2,
    // 1} the total is exactly max, because max is odd.
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    const std::pair<std::vector<int64_t>, std::vector<int64_t>> cas[] = {
        {{3, 9997}, {3, 9997}},
        {{1, 19999}, {1, 10000}},        // 0.5 and 9999.5, halves rounded up
        {{1, 1000000}, {1, 10000}},      // a share that rounds to 0 still gets 1
        {{5000}, {10000}},
        {{max, max}, {5000, 5000}},      // amount × 10000 is past 64 bits
        {{max, max / 3}, {7500, 2500}},
        {{max / 2, max / 2, 1}, {5000, 5000, 1}},
    };
    for (const auto& [montants, attendu] : cas) EXPECT_EQ(suivi::partsDeBase(montants), attendu);
}

// A device far east of Benin: midnight of a bare day there is still the day before in Benin.
TEST(Aujourdhui, UnJourNuEstEcritCeJourLaSurUnAppareilALEst) {
    // The device time zone is saved so it can be restored after the loop. tzset() makes the C
    // library re-read TZ after each qputenv. EXPECT rather than ASSERT keeps a failure from
    // skipping the restore.
    const QByteArray zone = qgetenv("TZ");
    for (const char* tz : {"Asia/Tokyo", "Pacific/Kiritimati", "America/Los_Angeles"}) {
        qputenv("TZ", tz);
        tzset();
        // Zones east and west of Benin must both give the same calendar day for a bare date, and
        // an empty date gives an empty string.
        EXPECT_EQ(suivi::dateLongue("2024-03-01"), "1 mars 2024") << tz;
        EXPECT_EQ(suivi::dateLongue("2025-01-01"), "1 janvier 2025") << tz;
        EXPECT_EQ(suivi::dateLongue(""), "");
    }
    qputenv("TZ", zone);
    tzset();
}

// A 400-wide surface holds a 368-wide box (400 minus 16 on each side) under 16 of top padding.
// HorsMarges(16) must place its 100-high child at x 0, y 0 and width 400, stretching it over both
// side margins and raising it over the top padding. The HorsMarges node itself then measures 100 −
// 16 = 84 high.
TEST(Aujourdhui, HorsMargesDebordeDeSeizeEtRemonte) {
    Testeur t({400, 300});
    t.monter(cree<Aligner>(Alignement::hautGauche(),
                           cree<Rembourrage>(Marges{16, 16, 16, 0},
                                             cree<BoiteTaillee>(368.0, std::nullopt,
                                                                cree<aujourdhui::HorsMarges>(
                                                                    16.0, cree<BoiteTaillee>(std::nullopt, 100.0,
                                                                                             nullptr, Cle("enfant")),
                                                                    Cle("hors"))))));
    const Rect enfant = t.rectDe(t.parCle("enfant"));
    EXPECT_EQ(enfant.x, 0);
    EXPECT_EQ(enfant.y, 0);
    EXPECT_EQ(enfant.largeur, 400);
    EXPECT_EQ(t.rectDe(t.parCle("hors")).hauteur, 84);
}

// The page is checked at a fixed 11:00 Benin time on 14 December 2026, so "today" is that day for
// the test engine's clock and for the demo server alike.
class PageDuJour : public ::testing::Test {
protected:
    PageDuJour() {
        // 11:00 in Benin on 14 December 2026, for the device and for the venue.
        const format::Instant t = instantAujourdhui("2026-12-14T10:00:00Z");
        // The optional is filled in the constructor body, after b is built. Because it is declared
        // before b, it is destroyed after b.
        horloge.emplace(t);
        b.serveur.poserHorloge([t] { return t; });
    }

    // The page's open callback only records the route it is asked to open, so tests can check
    // which sections a tap would open.
    void monter() {
        b.monter(cree<PageAujourdhui>([this](std::string r) { ouvertes.push_back(std::move(r)); }));
    }
    // Pumps the engine on every poll until a node shows exactly t. It returns false if attendreQue
    // gives up first.
    bool voit(const std::string& t) { return b.attendreQue([&] { b.t.pomper(); return b.t.parTexte(t) != nullptr; }); }
    // Counts the GET requests recorded for the path; by default this is the venue's dashboard. The
    // past-day test shows the count also includes reads whose path carries a date_journee query.
    size_t lectures(const std::string& chemin = "/v1/patron/etab-essai/tableau-de-bord") {
        return b.serveur.requetes("GET", chemin).size();
    }
    // Sends an operation straight to the demo venue, as recorded by staff. A fatal ASSERT inside
    // this helper only returns from the helper, so callers go on even after a rejection; the
    // failure is still reported.
    void appliquer(const char* type, Json donnees) {
        const Json r = b.serveur.lieu().appliquer(Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", std::move(donnees)}});
        ASSERT_EQ(r.value("resultat", ""), "acceptee") << r.dump();
    }
    // Replaces every later dashboard answer with this fixed 200 body, instead of the one computed
    // by the demo venue.
    void scripter(Json jour) {
        b.serveur.scripter("GET", "/v1/patron/etab-essai/tableau-de-bord", essai::Script::json(200, jour));
    }

    std::optional<essai::HorlogeA> horloge;
    BancPatron b{{1280, 800}};
    std::vector<std::string> ouvertes;
};

TEST_F(PageDuJour, LesVentesDeLaSalleArriventAuProchainPassage) {
    b.serveur.semerEquipe();
    ASSERT_TRUE(b.connecter());
    monter();
    ASSERT_TRUE(voit("Bonjour Rodrigue. Ce soir, en direct :"));
    // The sales figure shown before any sale, so the refresh can be detected by a change.
    const std::string avant = b.t.parCle("ventes")->element().texteAffiche().value_or("");

    // A table orders and pays in cash, another by MTN MoMo.
    appliquer("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 0}});
    appliquer("session.ouvrir", {{"session", "s-1"}, {"table", "t-1"}});
    appliquer("commande.envoyer", {{"commande", "c-1"}, {"type", "sur_place"}, {"session", "s-1"},
                                   {"lignes", Json::array({{{"id", "l-1"}, {"plat", "p-poulet"}, {"quantite", 3}}})}});
    appliquer("paiement.enregistrer", {{"paiement", "pa-1"}, {"caisse", "k-1"}, {"session", "s-1"},
                                       {"moyen", "especes"}, {"montant", 7000}});
    appliquer("paiement.enregistrer", {{"paiement", "pa-2"}, {"caisse", "k-1"}, {"session", "s-1"},
                                       {"moyen", "mtn_momo"}, {"montant", 3500}, {"reference_sms", "MP2412AB"}});
    // After 29 s no new read has been sent and the figure is unchanged, so the page does not
    // follow the venue between refreshes.
    const size_t n = lectures();
    b.t.avancer(29s);
    b.t.pomper();
    EXPECT_EQ(lectures(), n);
    EXPECT_EQ(b.t.parCle("ventes")->element().texteAffiche().value_or(""), avant);
    // Waiting further lets the 30 s refresh happen. Exactly one more read must follow, bringing
    // the new cash line, payment methods, best-selling dish and 7000 amount.
    ASSERT_TRUE(voit("Espèces, à vérifier en caisse"));
    EXPECT_EQ(lectures(), n + 1);
    EXPECT_NE(b.t.parCle("ventes")->element().texteAffiche().value_or(""), avant);
    EXPECT_TRUE(b.t.parTexte("MTN MoMo"));
    EXPECT_TRUE(b.t.parTexte("Poulet braisé"));
    EXPECT_TRUE(b.t.parTexte(format::montant(7000)));
}

TEST_F(PageDuJour, UnJourPasseEstLuUneFoisPuisOnRevientAAujourdhui) {
    ASSERT_TRUE(b.connecter());
    monter();
    ASSERT_TRUE(voit("Bonjour Rodrigue. Ce soir, en direct :"));
    // The day field lists selectable days under keys "jour:YYYY-MM-DD". 13 December is the day
    // before the clock's day.
    b.t.taper(b.t.parCle("champ-journee"));
    b.t.pomper();
    ASSERT_TRUE(b.t.parCle("jour:2026-12-13"));
    b.t.taper(b.t.parCle("jour:2026-12-13"));
    ASSERT_TRUE(voit("Bonjour Rodrigue. Journée du 13 décembre 2026 :"));
    const std::string chemin = "/v1/patron/etab-essai/tableau-de-bord";
    // Counts only the dashboard reads that ask for 13 December through the date_journee query.
    const auto passe = [&] {
        size_t n = 0;
        for (const auto& r : b.serveur.requetes("GET", chemin)) n += r.chemin.find("date_journee=2026-12-13") != std::string::npos;
        return n;
    };
    EXPECT_EQ(passe(), 1u);
    // The reads for today made so far: all dashboard reads minus the past-day ones.
    const size_t aujourdhuiAvant = lectures() - passe();
    // A condition that is never true makes attendreQue run out its whole wait, with steps of 1 s
    // repeated 70 times. The page gets time for several 30 s periods, yet neither the past day nor
    // today may be read again.
    b.attendreQue([] { return false; }, 1s, 70);
    EXPECT_EQ(passe(), 1u);
    EXPECT_EQ(lectures() - passe(), aujourdhuiAvant); // today's read is no longer watched
    // The back-to-today key exists only while a past day is shown, and disappears once today is
    // back.
    ASSERT_TRUE(b.t.parCle("revenir-aujourdhui"));
    b.t.taper(b.t.parCle("revenir-aujourdhui"));
    ASSERT_TRUE(voit("Bonjour Rodrigue. Ce soir, en direct :"));
    EXPECT_FALSE(b.t.parCle("revenir-aujourdhui"));
}

// The answer marks today's day as automatically closed. The title then names the date instead of
// the live wording, yet the refresh every 30 s must continue.
TEST_F(PageDuJour, UneJourneeClotureeSeRelitQuandMemeToutesLesTrenteSecondes) {
    scripter({{"statut_journee", "cloturee_auto"}, {"date_journee", "2026-12-14"}, {"ventes", 12500}});
    ASSERT_TRUE(b.connecter());
    monter();
    ASSERT_TRUE(voit("Bonjour Rodrigue. Journée du 14 décembre 2026 :"));
    const size_t n = lectures();
    // Runs out a 31-step wait so the 30 s refresh falls inside it.
    b.attendreQue([] { return false; }, 1s, 31);
    // The re-read is asked at 30 s; it reaches the venue when the loaded machine lets it.
    EXPECT_TRUE(b.attendreQue([&] { return lectures() >= n + 1; }));
}

// The wording of the banners, figures and cards, from the answer alone.
TEST_F(PageDuJour, BannieresEtCartesSelonLaReponse) {
    // Turns on the loyalty option in the venue's configuration, so the loyalty card depends on the
    // answer's "fidelite" object.
    b.serveur.configuration()["etablissement"]["fidelite"] = true;
    // One case: the dashboard answer, the validations answer, and texts that must or must not be
    // on screen.
    struct Cas {
        Json jour;
        Json validations;
        std::vector<std::string> presents;
        std::vector<std::string> absents;
    };
    const Json deux = Json::array({Json{{"id", "v-1"}}, Json{{"id", "v-2"}}});
    // The cases cover these contrasts. One validation uses the singular and two use the plural.
    // The loyalty offer shows only when not proposed. The expenses card shows only when "depenses"
    // is given. Zero amounts per payment method count as no takings. A dish sold 0 times still
    // counts as a sale listed.
    const std::vector<Cas> cas = {
        {{{"fidelite", {{"propose", false}}}, {"stock_alertes", {"Bière", "Charbon"}}},
         Json::array({Json{{"id", "v-1"}}}),
         {"1 demande de validation vous attend.", "À commander : Bière, Charbon.",
          "Faites revenir vos clients avec des points à chaque achat : découvrez Zimo Fidélité.",
          "Aucun encaissement pour l’instant.", "Pas encore de vente.", "0 / 0"},
         {"Ardoises et sorties de caisse", "Zimo Fidélité"}},
        {{{"fidelite", {{"propose", true}, {"clients", 0}}}, {"depenses", 500}},
         deux,
         {"2 demandes de validation vous attendent.", "Ardoises et sorties de caisse",
          "Aucun client n’a pris ses points sur cette journée. La caisse propose le numéro du client à chaque "
          "encaissement."},
         {"Faites revenir vos clients avec des points à chaque achat : découvrez Zimo Fidélité."}},
        {{{"fidelite", {{"propose", true}, {"clients", 1}, {"points", 40}}}},
         Json::array(),
         {"1 client a pris ses points sur cette journée (40 points)."},
         {"Ardoises et sorties de caisse"}},
        {{{"fidelite", {{"propose", true}, {"clients", 2}, {"points", 75}}},
          {"par_moyen", {{"especes", 0}, {"mtn_momo", 0}}},
          {"plats_les_plus_vendus", Json::array({Json{{"nom", "Sodabi"}, {"quantite", 0}}})}},
         Json::array(),
         {"2 clients ont pris leurs points sur cette journée (75 points).", "Aucun encaissement pour l’instant.",
          "Sodabi"},
         {"Pas encore de vente."}},
    };
    ASSERT_TRUE(b.connecter());
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.jour.dump());
        scripter(c.jour);
        b.serveur.scripter("GET", "/v1/patron/etab-essai/validations", essai::Script::json(200, c.validations));
        // Mounting an empty box removes the page. Both reads are then invalidated under their
        // path-and-30 keys, so the next mount fetches the newly scripted answers rather than the
        // last case's cached ones.
        b.t.monter(cree<BoiteTaillee>(0.0, 0.0));
        b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/tableau-de-bord", 30}));
        b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/validations", 30}));
        monter();
        // Waiting on the first expected text ensures the answer is shown before the other texts
        // are checked at once.
        ASSERT_TRUE(voit(c.presents.front()));
        for (const std::string& t : c.presents) EXPECT_TRUE(b.t.parTexte(t)) << t;
        for (const std::string& t : c.absents) EXPECT_FALSE(b.t.parTexte(t)) << t;
    }
    // The owner's taps open their sections.
    for (const char* cle : {"banniere:/validations", "banniere:/stock", "valeur:a-verifier"})
        if (Noeud* n = b.t.parCle(cle)) b.t.taper(n);
    b.t.pomper();
    EXPECT_EQ(ouvertes, std::vector<std::string>{"/a-verifier"});
    ouvertes.clear();
    // The first case is scripted again and its reads invalidated without remounting, so the
    // mounted page must pick up the new answers on its own.
    scripter(cas[0].jour);
    b.serveur.scripter("GET", "/v1/patron/etab-essai/validations", essai::Script::json(200, cas[0].validations));
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/tableau-de-bord", 30}));
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/validations", 30}));
    ASSERT_TRUE(voit("À commander : Bière, Charbon."));
    ASSERT_TRUE(voit("1 demande de validation vous attend."));
    // All three banners are present now, including the loyalty offer, since that case has
    // "propose" false. Each tap must open its section, in tap order.
    for (const char* cle : {"banniere:/validations", "banniere:/stock", "banniere:/fidelite"}) {
        b.t.taper(b.t.parCle(cle));
        b.t.pomper();
    }
    EXPECT_EQ(ouvertes, (std::vector<std::string>{"/validations", "/stock", "/fidelite"}));
}

// A second venue's answer has no validations read and no tables figure. Its page must show sales
// and average basket only, no owner banners, and a to-check figure that opens nothing.
TEST_F(PageDuJour, UnGerantDeBoutiqueVoitDeuxChiffresEtPasLesBannieresDuPatron) {
    b.serveur.scripter("GET", "/v1/patron/etab-boutique/tableau-de-bord",
                       essai::Script::json(200, Json{{"fidelite", {{"propose", false}}},
                                                     {"commandes", 4},
                                                     {"a_verifier", 2},
                                                     {"tables_total", 9}}));
    ASSERT_TRUE(b.connecter());
    // lancer runs the venue choice. The test waits until the open venue has switched before
    // mounting, so the page reads the second venue's dashboard.
    b.conteneur->lancer(b.patron().choisirEtablissement("etab-boutique"));
    ASSERT_TRUE(b.attendreQue([&] { return b.ouvert().choisi == "etab-boutique"; }));
    monter();
    ASSERT_TRUE(voit("panier moyen"));
    EXPECT_TRUE(b.t.parTexte("ventes"));
    EXPECT_FALSE(b.t.parTexte("tables prises"));
    EXPECT_FALSE(b.t.parTexte("Faites revenir vos clients avec des points à chaque achat : découvrez Zimo Fidélité."));
    EXPECT_TRUE(b.serveur.requetes("GET", "/v1/patron/etab-boutique/validations").empty());
    b.t.taper(b.t.parCle("valeur:a-verifier"));
    b.t.pomper();
    EXPECT_TRUE(ouvertes.empty());
}

// seulement(1) makes only the first dashboard read fail. Tapping "Réessayer" must send the same
// read again, which gets the demo venue's normal answer.
TEST_F(PageDuJour, SansReponseLaBoiteDErreurRelitLaMemeLecture) {
    b.serveur.scripter("GET", "/v1/patron/etab-essai/tableau-de-bord",
                       essai::Script::erreur(500, "panne", "Serveur en panne.").seulement(1));
    ASSERT_TRUE(b.connecter());
    monter();
    ASSERT_TRUE(voit("Serveur en panne."));
    b.t.taper(b.t.parTexte("Réessayer"));
    ASSERT_TRUE(voit("Bonjour Rodrigue. Ce soir, en direct :"));
}

// A full answer with every figure, saved as an image at a wide and a narrow size.
GALERIE_F(PageDuJour, Galerie) {
    b.serveur.configuration()["etablissement"]["fidelite"] = true;
    scripter({{"statut_journee", "ouverte"},
              {"date_journee", "2026-12-14"},
              {"ventes", 187500},
              {"encaisse", 142000},
              {"reste_a_encaisser", 45500},
              {"par_moyen", {{"mtn_momo", 52000}, {"especes", 80000}, {"ardoise", 6000}, {"moov_money", 4000}}},
              {"plats_les_plus_vendus", Json::array({Json{{"nom", "Poulet braisé"}, {"quantite", 14}},
                                                     Json{{"nom", "Bière 65 cl"}, {"quantite", 31}},
                                                     Json{{"nom", "Poisson braisé"}, {"quantite", 6}}})},
              {"stock_alertes", {"Charbon"}},
              {"fidelite", {{"propose", true}, {"clients", 3}, {"points", 120}}},
              {"a_credit", 6000},
              {"ardoises_du", 24500},
              {"depenses", 3000},
              {"commandes", 23},
              {"ticket_moyen", 8152},
              {"tables_prises", 4},
              {"tables_total", 10},
              {"remises_et_offerts", 1500},
              {"annulations_apres_envoi", 1},
              {"a_verifier", 2}});
    ASSERT_TRUE(b.connecter());
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1400}}, std::pair{"etroite", Taille{390, 2000}}}) {
        b.t.definirGeometrie(taille, 1);
        monter();
        ASSERT_TRUE(voit("Où est l’argent"));
        b.t.pomper();
        b.t.enregistrerPng(dossierGalerie() + "/patron-aujourdhui-" + nom + ".png");
    }
}

} // namespace
