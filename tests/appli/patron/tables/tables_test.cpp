// Zones, tables and QR codes against the demo venue (what the owner adds shows on the waiters'
// floor), and the floor-plan editor's rules and save.
#include "commun/parcours.h"
#include "../page_essai.h"

#include "noyau/lecture.h"
#include "patron/lecture_patron.h"
#include "patron/tables/editeur_plan.h"
#include "patron/tables/page_tables.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/rangees.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/defilement/grille_paresseuse.h"

#include <QFile>

using namespace essai_patron;
using namespace moteur;
using essai::Script;

namespace {

// Per the cases: places trims spaces and clamps the seat count to 1..60, so empty, zero and
// non-numeric text give 1, while 75 and a number too big for any integer give 60. colonnes gives 1
// column below 640 wide, 2 from 640 to 1023 and 3 from 1024.
TEST(Tables, PlacesEtColonnes) {
    const std::pair<const char*, int> cas[] = {{"", 1},   {"0", 1},   {"75", 60}, {"12", 12},
                                               {" 7 ", 7}, {"abc", 1}, {"60", 60}, {"999999999999999999999", 60}};
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(tables::places(texte), attendu) << texte;
    const std::pair<double, int> colonnes[] = {{639, 1}, {640, 2}, {1023, 2}, {1024, 3}, {390, 1}};
    for (const auto& [largeur, attendu] : colonnes) EXPECT_EQ(tables::colonnes(largeur), attendu) << largeur;
}

// Builds a table whose display name is its id, with 4 seats. Position and shape are written only
// when given, so passing nothing leaves the table unplaced with no stored shape.
Json tableTables(const char* id, std::optional<int> x, std::optional<int> y, const char* forme = nullptr) {
    Json t{{"id", id}, {"nom_affiche", id}, {"places", 4}};
    if (x) t["plan_x"] = *x;
    if (y) t["plan_y"] = *y;
    if (forme) t["forme"] = forme;
    return t;
}

// Moving one table writes the flowed positions of all the others into them. Their places then no
// longer depend on the moved table.
TEST(Plan, DeplacerFigeLesAutresEtLaFormeRameneDansLePlan) {
    std::vector<Json> t{tableTables("a", {}, {}), tableTables("b", {}, {}), tableTables("c", {}, {}, "longue"), tableTables("d", {}, {})};
    // Before the move no table has a position. The moved one takes 500,600, and a, c and d keep
    // the slots they had in the flow, with b's slot still counted.
    plan::deplacer(t, "b", 500, 600);
    EXPECT_EQ(t[0]["plan_x"], 20);
    EXPECT_EQ(t[0]["plan_y"], 20);
    EXPECT_EQ(t[1]["plan_x"], 500);
    EXPECT_EQ(t[1]["plan_y"], 600);
    EXPECT_EQ(t[2]["plan_x"], 420); // a long table after two of 160 + 40
    EXPECT_EQ(t[3]["plan_y"], 20); // 800 + 160 stays within 980.5
    EXPECT_EQ(t[3]["plan_x"], 800);

    // At x 840 a long table would run past the plan, so changerForme pulls it back to 660. Turning
    // it square again keeps 660 because a square table fits there.
    std::vector<Json> u{tableTables("a", 840, 100)};
    plan::changerForme(u, "a", "longue");
    EXPECT_EQ(u[0]["plan_x"], 660);
    plan::changerForme(u, "a", "carree");
    EXPECT_EQ(u[0]["plan_x"], 660);
    // An unplaced table stays unplaced when its shape changes: no plan_x is written.
    std::vector<Json> v{tableTables("a", {}, {})};
    plan::changerForme(v, "a", "ronde");
    EXPECT_FALSE(lecture::entier(v[0], "plan_x").has_value());

    // toutRanger clears every position. corpsPlan keeps only id, the two positions and the shape,
    // and b's missing shape is sent as "carree".
    std::vector<Json> w{tableTables("a", 40, 60, "ronde"), tableTables("b", 200, 60)};
    plan::toutRanger(w);
    EXPECT_EQ(plan::corpsPlan(w),
              (Json{{"tables", Json::array({Json{{"id", "a"}, {"plan_x", nullptr}, {"plan_y", nullptr}, {"forme", "ronde"}},
                                            Json{{"id", "b"}, {"plan_x", nullptr}, {"plan_y", nullptr}, {"forme", "carree"}}})}}));
}

// Each test mounts the page in a 1280×1600 window against the fake server and its demo venue.
class PageDesTables : public PageEssai {
protected:
    PageDesTables() : PageEssai({1280, 1600}) {}
    // Reads the JSON body of the last request the fake server recorded for this method and path.
    // It gives null Json when there was none.
    Json corpsDe(const std::string& methode, const std::string& chemin) {
        const auto r = b.serveur.requetes(methode, chemin);
        return r.empty() ? Json() : r.back().json();
    }
    // Same lookup, but returns the full path as sent, query string included.
    std::string cheminDe(const std::string& methode, const std::string& chemin) {
        const auto r = b.serveur.requetes(methode, chemin);
        return r.empty() ? std::string() : r.back().chemin;
    }
    // The waiters' floor as the staff screens read it.
    std::string salle() {
        // A failed read gives null Json. The dump is plain text, so tests can search it for a
        // name.
        return b.serveur.lieu().lire("/salle", {"m-koffi", "telephone"}).value_or(Json()).dump();
    }
};

TEST_F(PageDesTables, UneZoneEtUneTableAjouteesArriventSurLaSalle) {
    b.monter(cree<PageTables>());
    ASSERT_TRUE(voit("10 tables · le QR suit la table : renommer ne demande pas de réimprimer."));
    // 1280 wide is at least 1024, so the grid has 3 columns.
    EXPECT_EQ(dynamic_cast<const GrilleParesseuse&>(b.t.parCle("grille:z-salle")->element()).colonnes, 3);

    taper("nouvelle-zone");
    // The surrounding spaces are trimmed before sending, so the body carries "Bar".
    saisir("nom-zone", "  Bar  ");
    presser("enregistrer-zone");
    ASSERT_TRUE(voit("Aucune table dans cette zone."));
    EXPECT_EQ(corpsDe("POST", "/v1/patron/etab-essai/zones"), (Json{{"nom", "Bar"}, {"ordre", 2}}));
    EXPECT_EQ(derniere(), "Zone enregistrée.");
    // The new zone has no tables, and no plan button is offered for it.
    EXPECT_FALSE(b.t.parCle("plan:z-1"));

    // The body below shows the new table going to z-salle, not to the zone just made.
    taper("ajouter-table");
    ASSERT_TRUE(b.t.parCle("nom-table"));
    saisir("nom-table", "Baobab");
    // Clamped to 60 by places before sending.
    saisir("places-table", "75");
    presser("enregistrer-table");
    // The sheet shows the typed name before the server answers, so the test waits for the POST
    // itself.
    ASSERT_TRUE(b.attendreQue([&] { return !b.serveur.requetes("POST", "/v1/patron/etab-essai/tables").empty(); }));
    ASSERT_TRUE(voit("Baobab"));
    EXPECT_EQ(corpsDe("POST", "/v1/patron/etab-essai/tables"),
              (Json{{"zone", "z-salle"}, {"nom_affiche", "Baobab"}, {"places", 60}, {"valider_premiere_commande", false}}));
    // The name typed in the sheet shows before the answer: wait for the answer's toast.
    EXPECT_TRUE(dernierToast("Table créée avec son QR.")) << derniere();
    // The table created through the owner API is in the floor the staff read.
    EXPECT_NE(salle().find("Baobab"), std::string::npos);
    ASSERT_TRUE(voit("11 tables · le QR suit la table : renommer ne demande pas de réimprimer."));

    // Renaming a zone sends its name alone; a name of spaces is refused here.
    taper("renommer:z-1");
    saisir("nom-zone", "   ");
    presser("enregistrer-zone");
    EXPECT_EQ(derniere(), "Donnez un nom à la zone.");
    saisir("nom-zone", "Comptoir");
    presser("enregistrer-zone");
    ASSERT_TRUE(b.attendreQue([&] { return !b.serveur.requetes("PATCH", "/v1/patron/etab-essai/zones/z-1").empty(); }));
    ASSERT_TRUE(voit("Comptoir"));
    EXPECT_EQ(corpsDe("PATCH", "/v1/patron/etab-essai/zones/z-1"), (Json{{"nom", "Comptoir"}}));
}

// In the demo venue t-2 is occupied, so the server refuses to remove it and the page keeps its
// sheet open.
TEST_F(PageDesTables, RetirerUneTableOccupeeEstRefuseEtLaFicheReste) {
    b.monter(cree<PageTables>());
    ASSERT_TRUE(voit("Tables et QR"));
    taper("modifier:t-2");
    ASSERT_TRUE(b.t.parCle("retirer-table"));
    // The name typed but not saved is the one shown in the confirmation.
    saisir("nom-table", "Deux bis");
    taper("retirer-table");
    ASSERT_TRUE(voit("La table Deux bis disparaît du plan de salle et son QR cesse de marcher."));
    // Taps the confirm dialog's button, not the sheet's.
    b.t.taper(b.t.parTexte("Retirer"));
    ASSERT_TRUE(dernierToast("Cette table est occupée : libérez-la avant de la retirer."));
    b.t.pomper();
    EXPECT_TRUE(b.t.parCle("enregistrer-table")); // the sheet stays

    // A free table goes.
    b.t.revenir();
    b.t.pomper();
    taper("modifier:t-1");
    taper("retirer-table");
    ASSERT_TRUE(voit("Retirer"));
    b.t.taper(b.t.parTexte("Retirer"));
    ASSERT_TRUE(dernierToast("Table retirée."));
    // Only t-1 went, so the count drops from 10 to 9.
    ASSERT_TRUE(voit("9 tables · le QR suit la table : renommer ne demande pas de réimprimer."));
}

TEST_F(PageDesTables, NouveauQrEtTelechargementDuPdf) {
    b.monter(cree<PageTables>());
    ASSERT_TRUE(voit("Tables et QR"));
    // Replacing the QR asks for confirmation first.
    taper("qr:t-7");
    ASSERT_TRUE(voit("Remplacer"));
    b.t.taper(b.t.parTexte("Remplacer"));
    ASSERT_TRUE(dernierToast("Nouveau QR créé. Pensez à l’imprimer."));
    EXPECT_EQ(b.serveur.requetes("POST", "/v1/patron/etab-essai/tables/t-7/remplacer-qr").size(), 1u);
    // The second GET of the zones is the page reloading after the replacement.
    ASSERT_TRUE(b.attendreQue([&] { return b.serveur.requetes("GET", "/v1/patron/etab-essai/zones").size() == 2u; }));

    taper("support");
    taper("option:affiche");
    taper("style");
    taper("option:noir_or");
    taper("telecharger-pdf");
    ASSERT_TRUE(b.attendreQue([&] { return !b.plateforme.partage->partages.empty(); }));
    // The chosen support and style travel as query parameters.
    EXPECT_EQ(cheminDe("GET", "/v1/patron/etab-essai/qr.pdf"),
              "/v1/patron/etab-essai/qr.pdf?style=noir_or&support=affiche");
    ASSERT_FALSE(b.plateforme.partage->partages.empty());
    const auto& p = b.plateforme.partage->partages.back();
    // The file handed to the share double is named after the support and starts with the PDF
    // signature.
    EXPECT_TRUE(p.chemin.endsWith("/affiche.pdf"));
    QFile f(p.chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
}

TEST_F(PageDesTables, SansZone) {
    // Scripts an empty zone list in place of the demo zones.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/zones", Script::json(200, Json::array()));
    b.monter(cree<PageTables>());
    ASSERT_TRUE(voit("0 table · le QR suit la table : renommer ne demande pas de réimprimer."));
    EXPECT_TRUE(b.t.parTexte("Aucune zone"));
    ASSERT_TRUE(bouton("ajouter-table"));
    // With no zone to hold a table, the add button is shown but disabled.
    EXPECT_FALSE(actif("ajouter-table"));
}

// Checks the same width thresholds as colonnes, this time on the mounted page, remounting at each
// width.
TEST_F(PageDesTables, ColonnesSelonLaFenetre) {
    for (const auto& [largeur, attendu] : {std::pair{1023.0, 2}, std::pair{1024.0, 3}, std::pair{639.0, 1}, std::pair{640.0, 2}}) {
        b.t.definirGeometrie({largeur, 2400}, 1);
        b.monter(cree<PageTables>());
        ASSERT_TRUE(voit("Tables et QR"));
        EXPECT_EQ(dynamic_cast<const GrilleParesseuse&>(b.t.parCle("grille:z-salle")->element()).colonnes, attendu) << largeur;
    }
}

// A zone of hundreds of tables, in a scroll view as the owner space shows it: only the cards that
// show are made; the last one comes when scrolled to, and its sheet edits that table.
TEST_F(PageDesTables, UneGrandeSalleNeFaitQueLesCartesVisibles) {
    // 300 tables in a single zone, all returned by the scripted zones request.
    Json tables = Json::array();
    for (int i = 0; i < 300; ++i)
        tables.push_back({{"id", "t-" + std::to_string(i)}, {"nom_affiche", "T" + std::to_string(i)}, {"places", 4}, {"zone", "z-grande"}});
    b.serveur.scripter("GET", "/v1/patron/etab-essai/zones",
                       Script::json(200, Json::array({{{"id", "z-grande"}, {"nom", "Grande salle"}, {"tables", tables}}})));
    // Puts the page in a scroll view whose controller the test holds, so it can scroll without
    // gestures.
    auto defilement = std::make_shared<ControleurDefilement>();
    auto vue = std::make_shared<DefilementSimple>(cree<PageTables>());
    vue->controleur = defilement;
    b.monter(vue);
    ASSERT_TRUE(voit("300 tables · le QR suit la table : renommer ne demande pas de réimprimer."));
    // A lazy grid builds only the cards near the visible area, so far fewer than 300 exist.
    const size_t montees = b.cles("table:").size();
    EXPECT_GT(montees, 3u);
    EXPECT_LT(montees, 60u) << "every card was made";
    EXPECT_FALSE(b.t.parCle("table:t-299"));
    // Scrolling and pumping are retried until the last card's edit button exists.
    ASSERT_TRUE(b.attendreQue([&] {
        defilement->allerA(defilement->maximum());
        b.t.pomper();
        return b.t.parCle("modifier:t-299") != nullptr;
    }));
    // After scrolling to the end, the earlier cards are no longer all built.
    EXPECT_LT(b.cles("table:").size(), 60u);
    taper("modifier:t-299");
    ASSERT_TRUE(b.t.parCle("nom-table"));
    saisir("nom-table", "Fond");
    presser("enregistrer-table");
    ASSERT_TRUE(b.attendreQue([&] { return !b.serveur.requetes("PATCH", "/v1/patron/etab-essai/tables/t-299").empty(); }));
    // Zone and seats come from the scripted data, and only the name changed.
    EXPECT_EQ(corpsDe("PATCH", "/v1/patron/etab-essai/tables/t-299"),
              (Json{{"zone", "z-grande"}, {"nom_affiche", "Fond"}, {"places", 4}, {"valider_premiere_commande", false}}));
}

// The plan edited and saved is the one the waiters' plan view draws.
TEST_F(PageDesTables, LePlanEnregistreArriveSurLaSalle) {
    b.monter(cree<PageTables>());
    ASSERT_TRUE(voit("Tables et QR"));
    taper("plan:z-terrasse");
    ASSERT_TRUE(voit("Une table pas encore placée se range toute seule à la suite des autres."));
    // A tap selects; the current shape is the blue one.
    Noeud* t8 = b.t.parCle("t-8");
    ASSERT_TRUE(t8);
    b.t.taper(t8);
    b.t.pomper();
    ASSERT_TRUE(b.t.parTexte("Forme de la table T2"));
    ASSERT_TRUE(bouton("forme:ronde"));
    EXPECT_EQ(bouton("forme:ronde")->variante, Variante::bleu);
    taper("forme:longue");
    // A drag moves T1 to the right.
    const Rect r = b.t.rectDe(b.t.parCle("t-7"));
    b.t.glisser({r.x + r.largeur / 2, r.y + r.hauteur / 2}, {200, 0});
    b.t.pomper();
    taper("enregistrer-plan");
    ASSERT_TRUE(dernierToast("Plan enregistré."));
    const Json corps = corpsDe("PUT", "/v1/patron/etab-essai/zones/z-terrasse/plan");
    ASSERT_EQ(corps["tables"].size(), 4u);
    // t-8 had no position, so it is saved at its flowed slot: x 220 is 20 plus one 160-wide table
    // and a 40 gap.
    EXPECT_EQ(corps["tables"][1], (Json{{"id", "t-8"}, {"plan_x", 220}, {"plan_y", 20}, {"forme", "longue"}}));
    // T1 was dragged 200 to the right, so it has left its flowed x of 20.
    EXPECT_GT(corps["tables"][0]["plan_x"].get<int>(), 20);
    // The second zone in the server's state is the terrace, which now holds the saved shape and
    // position.
    const Json& terrasse = b.serveur.lieu().etat()["salle"]["zones"][1]["tables"];
    EXPECT_EQ(terrasse[1]["forme"], "longue");
    EXPECT_EQ(terrasse[0]["plan_x"], corps["tables"][0]["plan_x"]);
    b.t.pomper();
    EXPECT_FALSE(b.t.parCle("enregistrer-plan")); // the sheet closed

    // "Tout ranger" then save: every position null, the shapes kept.
    ASSERT_TRUE(b.attendreQue([&] { return b.serveur.requetes("GET", "/v1/patron/etab-essai/zones").size() >= 2u; }));
    // The condition is never true, so this call only lets time pass before reopening the editor.
    b.attendreQue([] { return false; }, std::chrono::milliseconds(20), 10);
    taper("plan:z-terrasse");
    taper("tout-ranger");
    taper("enregistrer-plan");
    // The second PUT to this zone is the save after "Tout ranger".
    ASSERT_TRUE(b.attendreQue([&] { return b.serveur.requetes("PUT", "/v1/patron/etab-essai/zones/z-terrasse/plan").size() == 2u; }));
    const Json range = corpsDe("PUT", "/v1/patron/etab-essai/zones/z-terrasse/plan");
    for (const Json& t : range["tables"]) {
        EXPECT_TRUE(t["plan_x"].is_null());
        EXPECT_TRUE(t["plan_y"].is_null());
    }
    EXPECT_EQ(range["tables"][1]["forme"], "longue");
}

// Saves screenshots of the table list and of the plan editor at a wide and a narrow size. revenir
// closes the editor before the next size.
GALERIE_F(PageDesTables, Galerie) {
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1400}}, std::pair{"etroite", Taille{390, 2600}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageTables>());
        ASSERT_TRUE(voit("Tables et QR"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-tables-" + nom + ".png");
        taper("plan:z-salle");
        ASSERT_TRUE(voit("Tout ranger"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-plan-" + nom + ".png");
        b.t.revenir();
        b.t.pomper();
    }
}

} // namespace
