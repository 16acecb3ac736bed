// The known customers against the demo venue: the figures and the list the server builds from the
// sales that carry a number, the local search, a customer's sheet and its WhatsApp conversation.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/clients/page_clients.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "ui/bouton.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/semantique.h"
#include "moteur/plateforme/liens.h"

using namespace essai_patron;
using namespace moteur;
using essai::Script;

namespace {

// One fixed instant serves both the test clock and the server clock, so relative texts such as
// "dernière il y a 64 h 20" come out the same on every run.
const format::Instant kMaintenantClients = format::lireInstant("2026-12-15T12:00:00Z");

// The cases pin the rule: a +229 number with ten digits after the code, ordinary spaces ignored,
// is regrouped in pairs. A dash, a no-break space, another country code, eight digits or no code
// leaves the trimmed text as given, and empty stays empty.
TEST(Clients, TelephoneLisible) {
    const std::pair<const char*, const char*> cas[] = {
        {"+2290196778899", "+229 01 96 77 88 99"},   {" +229 01 96 77 88 99 ", "+229 01 96 77 88 99"},
        {"+ 229 0196778899", "+229 01 96 77 88 99"}, {"97556677", "97556677"},
        {"+229 97-55-66-77", "+229 97-55-66-77"},    {"+22997556677", "+22997556677"}, // 8 digits
        {"+33 6 12 34 56 78", "+33 6 12 34 56 78"},  {"+229\u00a00196778899", "+229\u00a00196778899"},
        {"", ""}};
    // Streaming the input into the failure message names the case that broke, since the loop gives
    // them no separate names.
    for (const auto& [t, attendu] : cas) EXPECT_EQ(telephoneLisible(t), attendu) << t;
}

// Fixture shared by the page tests: it pins both clocks, connects the bench, and records every
// announcement shown, so a short-lived toast can still be checked after it has gone.
class PageDesClients : public ::testing::Test {
protected:
    PageDesClients() {
        horloge.emplace(kMaintenantClients);
        // The server gets its own clock returning the same instant, so durations worked out on the
        // server agree with those the client shows.
        b.serveur.poserHorloge([] { return kMaintenantClients; });
        EXPECT_TRUE(b.connecter());
        // The lambda keeps its own copy of the announcements handle and pushes the front text at
        // each change. The subscription is held in a member so it lasts as long as the fixture.
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(a.liste().front()->texte);
        });
    }
    // Each poll pumps events before looking, so pending answers and rebuilds are handled. The
    // result is whatever attendreQue returns, so callers wrap it in ASSERT or EXPECT.
    bool voit(const std::string& t) {
        return b.attendreQue([&] {
            b.t.pomper();
            return b.t.parTexte(t) != nullptr;
        });
    }
    // ASSERT_TRUE inside a void helper only returns from the helper, so a missing field fails the
    // test without typing anything.
    void saisir(const std::string& cle, const std::string& texte) {
        Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        // Typing nothing replaces nothing: an empty text is typed, then erased.
        b.t.entrerTexte(n, texte.empty() ? std::string("x") : texte);
        if (texte.empty()) b.t.toucher(Qt::Key_Backspace);
        b.t.pomper();
    }
    // Returns the row keys with the "client:cl-" prefix stripped, for example "22997112233". Tests
    // compare the result in order against the order shown.
    std::vector<std::string> listes() { return b.cles("client:cl-"); }
    // Texts of every badge node on screen, so the tests can count each kind of badge.
    std::vector<std::string> badges() {
        std::vector<std::string> v;
        for (Noeud* n : b.t.tousParType<patron::BadgePatron>())
            v.push_back(dynamic_cast<const patron::BadgePatron&>(n->element()).texte);
        return v;
    }

    // Members are destroyed in reverse order: abonnement goes first, before vues and b, so its
    // callback can never touch a destroyed member, and the clock outlives the bench.
    std::optional<essai::HorlogeA> horloge;
    BancPatron b{{1280, 1400}};
    std::vector<std::string> vues;
    moteur::Abonnement abonnement;
};

TEST_F(PageDesClients, ListeRechercheEtFiche) {
    b.monter(cree<PageClients>());
    ASSERT_TRUE(voit("Clients reconnus"));
    // Tonton Béni, the loyalty member without a name, Adjoa, and the tabs' other numbers.
    EXPECT_EQ(listes(), (std::vector<std::string>{"22997112233", "2290196778899", "22997556677", "22996445566",
                                                  "22995001122"}));
    EXPECT_TRUE(b.t.parTexte("+229 01 96 77 88 99")); // a number stands for a missing name
    EXPECT_TRUE(b.t.parTexte("3 visites · dernière il y a 64 h 20"));
    EXPECT_TRUE(b.t.parTexte("2 visites · dernière il y a 47 h 00"));
    EXPECT_TRUE(b.t.parTexte("1 visite · dernière il y a 17 h 45"));
    // GE rather than EQ, because more than one customer without a tracked purchase may show this
    // line.
    EXPECT_GE(b.t.trouverTous([](Noeud& n) {
                  return n.element().texteAffiche() == std::optional<std::string>("Pas encore d’achat suivi");
              }).size(), 1u);
    const std::vector<std::string> tous = badges();
    // Each badge kind must appear exactly once: one regular, one loyalty member, one tab owing
    // 4500.
    EXPECT_EQ(std::count(tous.begin(), tous.end(), "Habitué"), 1);
    EXPECT_EQ(std::count(tous.begin(), tous.end(), "Zimo Fidélité"), 1);
    EXPECT_EQ(std::count(tous.begin(), tous.end(), "Doit " + format::montant(4500)), 1);

    // The search is local: digits whatever their spaces, a name whatever its case.
    const size_t lectures = b.serveur.requetes("GET", "/v1/patron/etab-essai/clients").size();
    // "77 88" keeps only the digits 7788, which only the second number holds. "zz" has no digits
    // and matches no name, which leads to the empty-result text below.
    const std::pair<const char*, std::vector<std::string>> recherches[] = {
        {"77 88", {"2290196778899"}},
        {"TONTON", {"22997112233"}},
        {"adjoa 6677", {"22997556677"}}, // the whole text in the name, or its digits alone
        {"zz", {}}};
    for (const auto& [q, attendu] : recherches) {
        saisir("clients:chercher", q);
        EXPECT_EQ(listes(), attendu) << q;
    }
    EXPECT_TRUE(b.t.parTexte("Aucun client à ce nom ou à ce numéro"));
    EXPECT_TRUE(b.t.parTexte("Clients reconnus")); // the figures stay those of the whole answer
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/clients").size(), lectures);

    // Clearing the search first makes sure the tapped row is in the list again.
    saisir("clients:chercher", "");
    b.t.taper(b.t.parCle("client:cl-22997112233"));
    ASSERT_TRUE(voit("Ce qu’il prend le plus"));
    EXPECT_TRUE(b.t.parTexte("+22997112233")); // the description: 8 digits after 229 stay as stored
    EXPECT_TRUE(b.t.parTexte("Doit " + format::montant(4500) + " sur son ardoise."));
    // The bars are read from the chart element itself. The first bar is the most-bought dish, with
    // 8 units.
    const auto barres = dynamic_cast<const BarresVentes&>(b.t.parType<BarresVentes>()->element()).barres;
    ASSERT_EQ(barres.size(), 4u);
    EXPECT_EQ(barres[0].libelle, "Bière 65 cl");
    EXPECT_EQ(barres[0].valeur, 8);
    EXPECT_TRUE(b.t.parTexte("Reçu · " + format::date("2026-12-12T19:40:00Z")));
    EXPECT_TRUE(b.t.parTexte("1 × Poulet braisé, 3 × Bière 65 cl, 1 × Pâte rouge"));
    b.t.taper(b.t.parCle("client:whatsapp"));
    // The link is opened through the platform layer, so the test waits until it appears in the
    // list of opened links.
    ASSERT_TRUE(b.attendreQue([&] { return !b.plateforme.liens->ouverts.empty(); }));
    // The wa.me address takes the digits alone, with no plus sign and no spaces.
    EXPECT_EQ(b.plateforme.liens->ouverts.back().toString().toStdString(), "https://wa.me/22997112233");
}

// A venue with hundreds of customers, shown in a scroll view as the owner space shows it: only the
// rows that show are made, and the search still looks through every customer of the answer.
TEST_F(PageDesClients, UneLongueListeNeFaitQueLesLignesVisibles) {
    // 400 purchases with distinct numbers, +22996100000 up to +22996100399, each with a name, make
    // a list far taller than the 1400-pixel bench.
    Json& achats = b.serveur.lieu().etat()["achats_clients"];
    for (int i = 0; i < 400; ++i)
        achats.push_back({{"telephone", "+22996" + std::to_string(100000 + i)}, {"nom", "Client " + std::to_string(i)},
                          {"le", "2026-12-01T12:00:00Z"}, {"libelle", "Sur place"}, {"montant", 1000},
                          {"plats", Json::array()}});
    // The scroll view gives the page a viewport, and only rows inside it are built.
    b.monter(cree<DefilementSimple>(cree<PageClients>()));
    ASSERT_TRUE(voit("Client 0"));
    const size_t montees = listes().size();
    EXPECT_GT(montees, 3u);
    // The bounds 3 and 60 check that rows are made lazily without tying the test to an exact row
    // height.
    EXPECT_LT(montees, 60u) << "every row was made";
    EXPECT_FALSE(b.t.parTexte("Client 399"));
    // The last customer, far below the fold, is found by name and by number.
    for (const char* q : {"Client 399", "96 100 399"}) {
        saisir("clients:chercher", q);
        EXPECT_EQ(listes(), std::vector<std::string>{"22996100399"}) << q;
        // The match must also show in the accessibility tree under the customer's name, not only
        // as painted text.
        EXPECT_TRUE(b.t.semantique().parNom("Client 399")) << q; // a button for screen readers
    }
    saisir("clients:chercher", "");
    EXPECT_TRUE(b.t.parTexte("Client 0"));
    // After the search is cleared, the full list is back but still only partly built.
    EXPECT_LT(listes().size(), 60u);
}

// What the register records makes the customer's purchases: a counter sale that earned points (with
// the first name given) and a table put on a new tab, each with its amount and its dishes.
TEST_F(PageDesClients, AchatsVenusDeLaCaisse) {
    Json& etat = b.serveur.lieu().etat();
    // An open register for member m-awa is needed because the credit payment below names caisse-x.
    etat["caisses"].push_back({{"id", "caisse-x"}, {"type", "caisse"}, {"membre", "m-awa"}, {"statut", "ouverte"},
                               {"ouverte_le", "2026-12-15T08:00:00Z"}, {"fond_declare", 0}, {"depenses", 0}});
    // The national number "97 00 00 11" becomes the key 22997000011 once the 229 code is added, as
    // the table below expects.
    const Json points = b.serveur.lieu().reclamerPoints(
        Json{{"telephone", "97 00 00 11"}, {"accord", true}, {"prenom", "Afi"}, {"commande", "c-graine-comptoir"}});
    EXPECT_EQ(points.value("statut", ""), "envoye");
    // The payment on a tab also creates the tab with its name and number, which makes this
    // customer known.
    const Json credit = b.serveur.lieu().appliquer(
        Json{{"type", "paiement.enregistrer"},
             {"auteur", "m-awa"},
             {"donnees", {{"paiement", "p-credit"}, {"caisse", "caisse-x"}, {"moyen", "ardoise"}, {"montant", 2000},
                          {"session", "s-graine-3"},
                          {"nouvelle_ardoise", {{"id", "ar-x"}, {"nom", "Mama Test"}, {"telephone", "+229 01 66 55 44 33"}}}}}});
    ASSERT_EQ(credit.value("resultat", ""), "acceptee") << credit.dump();

    const struct {
        const char* cle;
        const char* nom;
        const char* achat;
        long long montant;
        const char* plat;
    } achats[] = {{"client:cl-22997000011", "Afi", "Points Zimo Fidélité", 4000, "Poisson braisé"},
                  {"client:cl-2290166554433", "Mama Test", "Vente à crédit", 2000, "Amiwo au poulet"}};
    // The page is mounted only after both sales are recorded, so its first read already includes
    // them.
    b.monter(cree<PageClients>());
    for (const auto& a : achats) {
        SCOPED_TRACE(a.nom);
        ASSERT_TRUE(voit(a.nom));
        b.t.taper(b.t.parCle(a.cle));
        ASSERT_TRUE(voit("Ce qu’il prend le plus"));
        const auto barres = dynamic_cast<const BarresVentes&>(b.t.parType<BarresVentes>()->element()).barres;
        ASSERT_EQ(barres.size(), 1u);
        EXPECT_EQ(barres[0].libelle, a.plat);
        // Both purchases carry the server clock's instant, which is kMaintenantClients.
        EXPECT_TRUE(b.t.parTexte(std::string(a.achat) + " · " + format::date("2026-12-15T12:00:00Z")));
        EXPECT_TRUE(b.t.parTexte(std::string("1 × ") + a.plat));
        EXPECT_GE(b.t.trouverTous([&](Noeud& n) {
                      return n.element().texteAffiche() == std::optional<std::string>(format::montant(a.montant));
                  }).size(), 2u); // spent in all, and the purchase
        // The sheet must be closed, and the test waits until it is gone; otherwise the next
        // customer's voit would match the sheet still open from the previous customer.
        b.t.taper(b.t.parCle("fermer-feuille"));
        ASSERT_TRUE(b.attendreQue([&] {
            b.t.pomper();
            return b.t.parTexte("Ce qu’il prend le plus") == nullptr;
        }));
    }
}

TEST_F(PageDesClients, SansVisiteNiNumero) {
    // The detail answer has zero visits, no spending and no purchases, so the sheet must show its
    // empty states.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/clients/cl-x",
                       Script::json(200, Json{{"visites", 0}, {"depense", 0}, {"achats", Json::array()}}));
    // The list answer holds only a customer count and one customer with no visit fields, which
    // exercises the defaults.
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/clients",
        Script::json(200, Json{{"resume", {{"clients", 1}}},
                               {"clients", Json::array({Json{{"id", "cl-x"}, {"nom", "Inconnu"}, {"telephone", "96 00 11 22"}}})}}));
    b.monter(cree<PageClients>());
    ASSERT_TRUE(voit("Inconnu"));
    EXPECT_TRUE(b.t.parTexte("Pas encore d’achat suivi"));
    b.t.taper(b.t.parCle("client:cl-x"));
    ASSERT_TRUE(voit("par visite"));
    // With zero visits, the per-visit figure shows a dash instead of a quotient.
    EXPECT_TRUE(b.t.parTexte("\u2013"));
    // Zero takes the singular "visite".
    EXPECT_TRUE(b.t.parTexte("visite"));
    EXPECT_TRUE(b.t.parTexte("Aucun achat suivi pour l’instant. Ils apparaîtront dès son prochain passage avec son numéro."));
    EXPECT_FALSE(b.t.parCle("client:whatsapp"));
    EXPECT_FALSE(b.t.parTexte("Ce qu’il prend le plus"));
}

// A non-zero count with an empty list still shows the empty state: the figures and the search
// field are both left out.
TEST_F(PageDesClients, ListeVideEtWhatsAppRefuse) {
    b.serveur.scripter("GET", "/v1/patron/etab-essai/clients",
                       Script::json(200, Json{{"resume", {{"clients", 4}}}, {"clients", Json::array()}}));
    b.monter(cree<PageClients>());
    ASSERT_TRUE(voit("Aucun client reconnu pour l’instant"));
    EXPECT_FALSE(b.t.parTexte("Clients reconnus"));
    EXPECT_FALSE(b.t.parCle("clients:chercher"));

    // Dropping the scripts and invalidating the cached read makes the page read the demo venue
    // again.
    b.serveur.effacerScripts();
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/clients", 0}));
    ASSERT_TRUE(voit("Adjoa"));
    // With reponse set to false, the platform refuses to open the link, which should bring up the
    // warning toast.
    b.plateforme.liens->reponse = false;
    b.t.taper(b.t.parCle("client:cl-22997556677"));
    ASSERT_TRUE(voit("Lui écrire sur WhatsApp"));
    b.t.taper(b.t.parCle("client:whatsapp"));
    // The toast is looked for in vues, which kept it even if it has already gone.
    ASSERT_TRUE(b.attendreQue([&] {
        return std::find(vues.begin(), vues.end(), "WhatsApp ne s’ouvre pas sur cet appareil.") != vues.end();
    }));
    // A national number gets the country code.
    EXPECT_EQ(b.plateforme.liens->ouverts.back().toString().toStdString(), "https://wa.me/22997556677");
}

// Each size captures the list and then the sheet. revenir closes the sheet so the next size starts
// again from the list.
GALERIE_F(PageDesClients, Galerie) {
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 900}}, std::pair{"etroite", Taille{390, 1200}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageClients>());
        ASSERT_TRUE(voit("Adjoa"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-clients-" + nom + ".png");
        b.t.taper(b.t.parCle("client:cl-22997112233"));
        ASSERT_TRUE(voit("Ce qu’il prend le plus"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-client-fiche-" + nom + ".png");
        b.t.revenir();
        b.t.pomper();
    }
}

} // namespace
