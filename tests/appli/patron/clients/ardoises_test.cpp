// The customer tabs in the owner space against the demo venue: the tabs the register opens and
// repays, a new tab with its notebook debt, the detail sheet (reminder, write-off) and the tab's
// settings, on the one state the cashier reads.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "../page_essai.h"

#include "noyau/format.h"
#include "patron/clients/page_ardoises.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "ui/bouton.h"

using namespace essai_patron;
using namespace moteur;
using essai::Script;

namespace {

// Tests the customer-tabs page and its helper rules against a fake server holding the demo venue.
// The pure `ardoises` helpers are checked first with worked values. The `PageDesArdoises` fixture
// then pins the device and the server to one instant, so debt ages and the 30-day badge do not
// depend on the real date. Each test mounts `PageArdoises`, drives it through the harness (type,
// tap, wait, pump) and checks what is shown, the request bodies the server recorded and, where it
// matters, the balance the cashier reads from the same venue state. Register actions are applied
// to the venue as events rather than through a screen.
const format::Instant kMaintenantArdoises = format::lireInstant("2026-12-15T12:00:00Z");

TEST(Ardoises, Regles) {
    // The table expects a bare country prefix or a short fragment to count as no number: "+229 "
    // and "12 3" carry three digits and fail, while "+229 1", "1234" and "+33 6 12" carry four or
    // more and pass.
    const std::pair<const char*, bool> numeros[] = {{"+229 ", false}, {"+229 1", true}, {"", false},
                                                    {"12 3", false},  {"1234", true},   {"+33 6 12", true}};
    for (const auto& [t, attendu] : numeros) EXPECT_EQ(ardoises::numeroDonne(t), attendu) << t;

    // Whole days of 24 h, truncated: 30 days and 23 hours are not "more than 30 days".
    const std::pair<Json, bool> ages[] = {{"2026-11-14T13:00:00Z", false}, // 30 d 23 h
                                          {"2026-11-14T12:00:00Z", true},  // 31 d
                                          {"2026-11-14T12:00:00+01:00", true},
                                          {"2026-12-20T12:00:00Z", false}, // in the future
                                          {nullptr, false},
                                          {"pas une date", false}};
    // Ages are taken against 2026-12-15T12:00Z. 11-14T13:00Z is 30 d 23 h, which truncates to 30
    // days and fails. 11-14T12:00+01:00 is 11:00Z, 31 d 1 h, and passes. A missing or unreadable
    // date never marks a tab as old.
    for (const auto& [depuis, attendu] : ages)
        EXPECT_EQ(ardoises::ancienne(Json{{"plus_ancienne_dette", depuis}}, kMaintenantArdoises), attendu) << depuis.dump();

    // The search travels as one query value: "+", "&" and "#" cannot change the request.
    EXPECT_EQ(ardoises::cheminListe("etab-essai", "   "), "/patron/etab-essai/ardoises");
    // Outer spaces are trimmed before encoding. Inside the value, "+" becomes %2B, space %20, "&"
    // %26 and "#" %23, so none of them can split the query or start a fragment. A blank search
    // adds no query at all.
    EXPECT_EQ(ardoises::cheminListe("etab-essai", " +229 97&x#y "),
              "/patron/etab-essai/ardoises?q=%2B229%2097%26x%23y");

    // Empty input yields no value rather than 0, leading zeros are dropped, and a digit string too
    // long for the type is clamped to eighteen nines instead of overflowing.
    EXPECT_FALSE(ardoises::nombreSaisi("").has_value());
    EXPECT_EQ(ardoises::nombreSaisi("0"), 0);
    EXPECT_EQ(ardoises::nombreSaisi("007"), 7);
    EXPECT_EQ(ardoises::nombreSaisi("99999999999999999999999"), 999'999'999'999'999'999LL);
    // The venue's default ceiling is 25000 when the field is absent, and a JSON float such as
    // 8000.0 is read as the whole number 8000.
    EXPECT_EQ(ardoises::plafondDefaut(Json::object()), 25000);
    EXPECT_EQ(ardoises::plafondDefaut(Json{{"ardoise_plafond_defaut", 8000.0}}), 8000);
}

// Fixture shared by the page tests. It adds helpers that act on the venue directly and read back
// what the page or the cashier would see.
class PageDesArdoises : public PageEssai {
protected:
    // The device and the venue read the same fixed time (the harness's clock keeps the instant).
    PageDesArdoises()
        : PageEssai({1280, 1600}, [](essai::ServeurFactice& s) {
              const essai::HorlogeA heure(kMaintenantArdoises);
              // The server's clock returns the same constant, so ages computed server-side match
              // those the page computes.
              s.poserHorloge([] { return kMaintenantArdoises; });
          }) {}

    // Applies an event to the venue as member m-awa without going through the page. The test stops
    // unless the venue answers "acceptee", and the dumped answer shows why it refused.
    void appliquer(const char* type, Json d) {
        const Json r = b.serveur.lieu().appliquer(Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", std::move(d)}});
        ASSERT_EQ(r.value("resultat", ""), "acceptee") << r.dump();
    }
    // The tab's balance as the cashier reads it.
    long long soldeEnCaisse(const std::string& id) {
        // Reads the list as m-awa in the "caisse" role, the cashier's view. A failed read counts
        // as an empty list, and -1 marks a tab that is absent, so it cannot be confused with a
        // settled balance of 0.
        const Json liste = b.serveur.lieu().lire("/ardoises", {"m-awa", "caisse"}).value_or(Json::array());
        for (const Json& a : liste)
            if (a.value("id", "") == id) return a.value("solde", -1LL);
        return -1;
    }
    // Badge texts come out in tree order, which lets a test check the order in which they are
    // shown.
    std::vector<std::string> badges() {
        std::vector<std::string> v;
        for (Noeud* n : b.t.tousParType<patron::BadgePatron>())
            v.push_back(dynamic_cast<const patron::BadgePatron&>(n->element()).texte);
        return v;
    }
    // Returns the body of the latest matching request, or a null Json when none was sent, so a
    // missing request fails the comparison.
    Json dernierCorps(const std::string& methode, const std::string& chemin) {
        const auto r = b.serveur.requetes(methode, chemin);
        return r.empty() ? Json() : r.back().json();
    }
};

TEST_F(PageDesArdoises, ListeChiffresRechercheEtSoldees) {
    Json& etat = b.serveur.lieu().etat();
    etat["ardoises"].push_back({{"id", "ar-solde"}, {"nom", "Fiacre"}, {"telephone", ""}, {"solde", 0},
                                {"plafond", 5000}, {"actif", true}});
    b.monter(cree<PageArdoises>());
    ASSERT_TRUE(voit("dû au restaurant"));
    EXPECT_TRUE(b.t.parTexte(format::montant(24500)));
    EXPECT_TRUE(b.t.parTexte("clients doivent"));
    EXPECT_TRUE(b.t.parCle("ardoise:ar-beni"));
    EXPECT_FALSE(b.t.parCle("ardoise:ar-solde")); // settled: hidden
    EXPECT_TRUE(b.t.parTexte("Doit depuis 328 h 30 · plafond " + format::montant(20000)));
    // The GET count is taken before the switch, so the check below proves that showing settled
    // tabs reuses the answer already read.
    const size_t lectures = b.serveur.requetes("GET", "/v1/patron/etab-essai/ardoises").size();

    // The switch filters the same answer.
    b.t.taper(b.t.parTexte("Voir aussi les ardoises soldées"));
    b.t.pomper();
    EXPECT_TRUE(b.t.parCle("ardoise:ar-solde"));
    EXPECT_TRUE(b.t.parTexte("Rien à payer · plafond " + format::montant(5000)));
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/ardoises").size(), lectures);
    b.t.taper(b.t.parTexte("Voir aussi les ardoises soldées"));
    b.t.pomper();

    // A search is the server's, lists settled tabs too, and a "+" reaches it as typed.
    saisir("chercher", "fia");
    // Pumping inside the wait lets the search's server answer reach the page between checks.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("ardoise:ar-solde") && !b.t.parCle("ardoise:ar-beni");
    }));
    EXPECT_TRUE(b.t.parCle("chercher"));
    saisir("chercher", "+22997");
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("ardoise:ar-beni") != nullptr;
    }));
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/ardoises").back().chemin,
              "/v1/patron/etab-essai/ardoises?q=%2B22997");
    saisir("chercher", "zzz");
    ASSERT_TRUE(voit("Aucun client trouvé"));
    // A blank search goes back to the default list, and settled tabs are hidden again because the
    // switch was turned back off above.
    saisir("chercher", "   ");
    ASSERT_TRUE(voit("Tonton Béni"));
    EXPECT_FALSE(b.t.parCle("ardoise:ar-solde"));

    // Nobody owes: one customer reads in the singular, none in the plural.
    for (Json& a : etat["ardoises"]) a["solde"] = 0;
    etat["ardoises"][0]["solde"] = 100;
    // The state was edited behind the page's back, so the cached list read is invalidated to force
    // a fresh one.
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/ardoises", 0}));
    ASSERT_TRUE(voit("client doit"));
    etat["ardoises"][0]["solde"] = 0;
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/ardoises", 0}));
    ASSERT_TRUE(voit("Personne ne doit rien"));
    EXPECT_TRUE(voit("clients doivent"));
}

// Zoé hits all three badges: the tab is closed, 6000 is over its 5000 ceiling, and 2026-11-05 is
// 40 days back. Zita, at exactly her ceiling and ten seconds old, should get none.
TEST_F(PageDesArdoises, BadgesDansLOrdre) {
    b.serveur.lieu().etat()["ardoises"].push_back({{"id", "ar-x"}, {"nom", "Zoé"}, {"telephone", ""}, {"solde", 6000},
                                                    {"plafond", 5000}, {"actif", false},
                                                    {"plus_ancienne_dette", "2026-11-05T12:00:00Z"}});
    b.serveur.lieu().etat()["ardoises"].push_back({{"id", "ar-y"}, {"nom", "Zita"}, {"telephone", ""}, {"solde", 5000},
                                                    {"plafond", 5000}, {"actif", true},
                                                    {"plus_ancienne_dette", "2026-12-15T11:59:50Z"}});
    b.monter(cree<PageArdoises>());
    ASSERT_TRUE(voit("Tonton Béni"));
    saisir("chercher", "Zoé");
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("ardoise:ar-x") && !b.t.parCle("ardoise:ar-beni");
    }));
    EXPECT_EQ(badges(), (std::vector<std::string>{"Fermée", "Au-dessus du plafond", "Plus de 30 jours"}));
    saisir("chercher", "Zita");
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("ardoise:ar-y") && !b.t.parCle("ardoise:ar-x");
    }));
    EXPECT_TRUE(badges().empty()); // a balance equal to its ceiling is not over it
    EXPECT_TRUE(b.t.parTexte("Dette d’à l’instant · plafond " + format::montant(5000)));
}

TEST_F(PageDesArdoises, OuverteEnCaisseRappelEtEffacement) {
    // A sale put on a new tab at the register, then part of it repaid there.
    b.serveur.semerEquipe();
    // Worked path: register k-1 opens, a sale of five beers puts 4000 on a new tab, and 1000 is
    // repaid by mobile money, which leaves 4000 − 1000 = 3000.
    appliquer("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 5000}});
    appliquer("commande.envoyer", {{"commande", "c-1"}, {"type", "comptoir"},
                                   {"lignes", Json::array({{{"id", "l-1"}, {"plat", "p-biere"}, {"quantite", 5}}})}});
    appliquer("paiement.enregistrer",
              {{"paiement", "pa-1"}, {"caisse", "k-1"}, {"commande", "c-1"}, {"moyen", "ardoise"}, {"montant", 4000},
               {"nouvelle_ardoise", {{"id", "ar-caisse"}, {"nom", "Gildas"}, {"telephone", "+229 97 55 44 33"}}}});
    appliquer("ardoise.rembourser", {{"mouvement", "mv-1"}, {"caisse", "k-1"}, {"ardoise", "ar-caisse"},
                                     {"moyen", "mtn_momo"}, {"montant", 1000}, {"reference_sms", "SMS12345"}});
    ASSERT_EQ(soldeEnCaisse("ar-caisse"), 3000);

    b.monter(cree<PageArdoises>());
    ASSERT_TRUE(voit("Gildas"));
    taper("ardoise:ar-caisse");
    ASSERT_TRUE(voit("Historique"));
    EXPECT_TRUE(b.t.parTexte("+229 97 55 44 33")); // the sheet's description
    EXPECT_TRUE(b.t.parTexte("plafond du client"));
    EXPECT_TRUE(b.t.parTexte("+" + format::montant(4000)));
    EXPECT_TRUE(b.t.parTexte("par Awa"));
    // Repayments are shown with a true minus sign (U+2212), not a hyphen.
    EXPECT_TRUE(b.t.parTexte("\u2212" + format::montant(1000)));
    EXPECT_TRUE(b.t.parTexte("SMS12345 · MTN MoMo · par Awa"));

    presser("fiche:rappel");
    ASSERT_TRUE(toast("Rappel envoyé sur WhatsApp."));
    // A reminder is sent as an empty JSON object, with no body fields.
    EXPECT_EQ(dernierCorps("POST", "/v1/patron/etab-essai/ardoises/ar-caisse/rappel"), Json::object());

    taper("fiche:effacer");
    ASSERT_TRUE(b.t.parCle("remise:montant"));
    EXPECT_TRUE(voit("Gildas doit " + format::montant(3000) +
                     ". L’effacement est inscrit au journal ; aucune somme n’entre en caisse."));
    // The write-off amount starts filled with the whole 3000 balance.
    EXPECT_EQ(b.t.texteDe(b.t.parCle("remise:montant")), "3000");
    EXPECT_FALSE(actif("remise:effacer")); // no reason yet
    saisir("remise:motif", "   ");
    EXPECT_FALSE(actif("remise:effacer"));
    saisir("remise:motif", "  Client parti  ");
    EXPECT_TRUE(actif("remise:effacer"));
    // 3001 exceeds the 3000 owed and 0 writes off nothing, so only 1500 enables the button.
    const std::pair<const char*, bool> montants[] = {{"3001", false}, {"0", false}, {"1500", true}};
    for (const auto& [m, ok] : montants) {
        saisir("remise:montant", m);
        EXPECT_EQ(actif("remise:effacer"), ok) << m;
    }
    // Backspacing the only digit leaves the field empty, and the label then reads as zero instead
    // of keeping the old amount.
    saisir("remise:montant", "1");
    b.t.toucher(Qt::Key_Backspace);
    b.t.pomper();
    EXPECT_EQ(bouton("remise:effacer")->libelle, "Effacer " + format::montant(0));
    saisir("remise:montant", "1500");
    EXPECT_EQ(bouton("remise:effacer")->libelle, "Effacer " + format::montant(1500));
    presser("remise:effacer");
    ASSERT_TRUE(toast(format::montant(1500) + " effacés de l’ardoise."));
    // The reason is sent trimmed of its outer spaces.
    EXPECT_EQ(dernierCorps("POST", "/v1/patron/etab-essai/ardoises/ar-caisse/remise"),
              (Json{{"montant", 1500}, {"motif", "Client parti"}}));
    ASSERT_TRUE(voit("« Client parti »"));
    EXPECT_FALSE(b.t.parCle("remise:montant"));
    EXPECT_TRUE(b.t.parTexte("Dette effacée"));
    // The cashier's view drops by the written-off amount: 3000 − 1500 = 1500.
    EXPECT_EQ(soldeEnCaisse("ar-caisse"), 1500);

    // Closing the sheet reads the list again.
    b.t.revenir();
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return !b.t.parTexte("Historique") && b.t.parTexte(format::montant(1500));
    }));
}

TEST_F(PageDesArdoises, NouveauClientPuisReglages) {
    b.monter(cree<PageArdoises>());
    ASSERT_TRUE(voit("Tonton Béni"));
    taper("nouveau-client");
    ASSERT_TRUE(b.t.parCle("nouvelle:nom"));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("nouvelle:telephone")), "+229 ");
    EXPECT_FALSE(actif("nouvelle:ajouter"));
    saisir("nouvelle:nom", "   ");
    EXPECT_FALSE(actif("nouvelle:ajouter"));
    saisir("nouvelle:nom", "  Mama Chérie ");
    // Letters are dropped from the typed debt, so "12a500" is sent as 12500.
    saisir("nouvelle:dette", "12a500");
    // An oversized ceiling is capped at or below 999999999 before sending.
    saisir("nouvelle:plafond", "99999999999999");
    saisir("nouvelle:note", "  Paie le samedi ");
    presser("nouvelle:ajouter");
    ASSERT_TRUE(toast("Client ajouté."));
    const Json corps = dernierCorps("POST", "/v1/patron/etab-essai/ardoises");
    EXPECT_EQ(corps["nom"], "Mama Chérie");
    EXPECT_EQ(corps["note"], "Paie le samedi");
    EXPECT_FALSE(corps.contains("telephone")); // the prefix alone is no number
    EXPECT_EQ(corps["dette_cahier"], 12500);    // digits only
    EXPECT_LE(corps["plafond"].get<long long>(), 999999999LL);
    // Its detail sheet opens at once on the notebook debt.
    ASSERT_TRUE(voit("Reprise du cahier"));
    EXPECT_TRUE(b.t.parTexte("Pas de numéro WhatsApp"));
    EXPECT_FALSE(b.t.parCle("fiche:rappel")); // no number, no reminder

    // Settings: the number stays a prefix, the ceiling goes back to the venue's, the tab closes.
    taper("fiche:modifier");
    ASSERT_TRUE(b.t.parCle("reglage:nom"));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("reglage:telephone")), "+229 ");
    saisir("reglage:nom", "  ");
    presser("reglage:enregistrer");
    EXPECT_TRUE(toast("Donnez le nom du client."));
    // A blank name is refused on the device, so no PATCH reaches the server.
    EXPECT_TRUE(b.serveur.requetes("PATCH", "/v1/patron/etab-essai/ardoises/ar-1").empty());
    saisir("reglage:nom", "Mama Chérie");
    // Clearing the ceiling sends null, which hands the tab back to the venue's default ceiling.
    saisir("reglage:plafond", "");
    // Tapping this switch closes the tab, which is sent as `"actif": false`.
    b.t.taper(b.t.parTexte("Ardoise ouverte"));
    b.t.pomper();
    presser("reglage:enregistrer");
    ASSERT_TRUE(toast("Ardoise enregistrée."));
    // The phone field still holds only the prefix, so the telephone is sent as an empty string.
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/ardoises/ar-1"),
              (Json{{"nom", "Mama Chérie"}, {"telephone", ""}, {"note", "Paie le samedi"}, {"plafond", nullptr},
                    {"actif", false}}));
    ASSERT_TRUE(voit("plafond du restaurant"));
    EXPECT_FALSE(b.t.parCle("reglage:nom"));
    b.t.revenir();
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return !b.t.parTexte("Historique") && b.t.parCle("ardoise:ar-1");
    }));
    saisir("chercher", "Mama");
    ASSERT_TRUE(voit("Fermée"));
}

TEST_F(PageDesArdoises, SeulUneReponseAvecSonIdOuvreLaFiche) {
    // The scripted answer carries a numeric id, and the test expects the form to close without
    // opening a detail sheet.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/ardoises", Script::json(201, Json{{"nom", "Sans id"}, {"id", 12}}));
    b.monter(cree<PageArdoises>());
    ASSERT_TRUE(voit("Tonton Béni"));
    taper("nouveau-client");
    saisir("nouvelle:nom", "Sans id");
    presser("nouvelle:ajouter");
    ASSERT_TRUE(toast("Client ajouté."));
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return !b.t.parCle("nouvelle:nom");
    }));
    b.t.pomper();
    EXPECT_FALSE(b.t.parTexte("Historique"));
    EXPECT_FALSE(b.t.parCle("nouvelle:nom"));

    // A refusal keeps the form filled and usable.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/ardoises", Script::erreur(422, "nom_requis", "Nom refusé."));
    taper("nouveau-client");
    saisir("nouvelle:nom", "Kofi");
    presser("nouvelle:ajouter");
    ASSERT_TRUE(toast("Nom refusé."));
    b.t.pomper();
    EXPECT_TRUE(actif("nouvelle:ajouter"));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("nouvelle:nom")), "Kofi");
}

TEST_F(PageDesArdoises, LeGerantSuitSansChanger) {
    // With the etab-boutique venue chosen, the test expects no creation, settings or write-off
    // controls, while the reminder stays.
    b.conteneur->lancer(b.patron().choisirEtablissement("etab-boutique"));
    b.t.pomper();
    b.monter(cree<PageArdoises>());
    ASSERT_TRUE(voit("Tonton Béni"));
    EXPECT_FALSE(b.t.parCle("nouveau-client"));
    taper("ardoise:ar-beni");
    ASSERT_TRUE(voit("Historique"));
    EXPECT_TRUE(b.t.parCle("fiche:rappel"));
    EXPECT_FALSE(b.t.parCle("fiche:modifier"));
    EXPECT_FALSE(b.t.parCle("fiche:effacer"));
}

// Captures the list, the detail sheet, the write-off and settings sheets and the new-client form
// at a wide and a phone width.
GALERIE_F(PageDesArdoises, Galerie) {
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 900}}, std::pair{"etroite", Taille{390, 1100}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageArdoises>());
        ASSERT_TRUE(voit("Tonton Béni"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-ardoises-" + nom + ".png");
        taper("ardoise:ar-beni");
        ASSERT_TRUE(voit("Historique"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-ardoise-fiche-" + nom + ".png");
        taper("fiche:effacer");
        ASSERT_TRUE(b.t.parCle("remise:montant"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-ardoise-effacer-" + nom + ".png");
        b.t.revenir();
        b.t.pomper();
        taper("fiche:modifier");
        ASSERT_TRUE(b.t.parCle("reglage:nom"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-ardoise-reglage-" + nom + ".png");
        b.t.revenir();
        // Two steps back are needed: the first leaves the settings sheet, the second leaves the
        // detail sheet beneath it.
        b.t.revenir();
        b.t.pomper();
        taper("nouveau-client");
        ASSERT_TRUE(b.t.parCle("nouvelle:nom"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-ardoise-nouvelle-" + nom + ".png");
        b.t.revenir();
        b.t.pomper();
    }
}

} // namespace
