// The floor plan: automatic layout, snapping, plane height, captions and labels; tables as painted
// at every ratio; taps in view mode, drags and drops in edit mode.
#include "moteur/essai/testeur.h"
#include "outils_kit.h"
#include "ui/plan_dessine.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"

#include <memory>

using namespace essai_kit;

namespace {
TablePlan carree(const std::string& id) {
    return {.id = id, .nom = id};
}
TablePlan placee(const std::string& id, int x, int y, const std::string& forme = "") {
    return {.id = id, .nom = id, .forme = forme, .x = x, .y = y};
}
} // namespace

TEST(KitPlan, TailleEtDisposition) {
    EXPECT_EQ(tailleTable("longue"), (Taille{340, 160}));
    EXPECT_EQ(tailleTable("ronde"), (Taille{160, 160}));
    EXPECT_EQ(tailleTable(""), (Taille{160, 160}));

    const struct {
        const char* nom;
        std::vector<TablePlan> tables;
        std::string id;
        Rect attendu;
    } cas[] = {
        {"cinquième carrée au bout de la ligne",
         {carree("a"), carree("b"), carree("c"), carree("d"), carree("e")},
         "e",
         {820, 20, 160, 160}},
        {"sixième carrée: deuxième ligne",
         {carree("a"), carree("b"), carree("c"), carree("d"), carree("e"), carree("f")},
         "f",
         {20, 220, 160, 160}},
        {"longue à 620: tient (960)",
         {carree("a"), carree("b"), carree("c"), TablePlan{.id = "L", .forme = "longue"}},
         "L",
         {620, 20, 340, 160}},
        {"longue à 820: ligne suivante",
         {carree("a"), carree("b"), carree("c"), carree("d"), TablePlan{.id = "L", .forme = "longue"}},
         "L",
         {20, 220, 340, 160}},
        {"longue stockée à 900: ramenée à 660", {placee("x", 900, 100, "longue")}, "x", {660, 100, 340, 160}},
        {"plan_y négatif gardé", {placee("x", 10, -40)}, "x", {10, -40, 160, 160}},
        {"sous les tables stockées",
         {placee("s", 0, 340), placee("t", 500, 0), carree("n")},
         "n",
         {20, 540, 160, 160}},
        {"plan_x sans plan_y: disposée", {TablePlan{.id = "p", .x = 300}}, "p", {20, 20, 160, 160}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto d = disposerPlan(c.tables);
        EXPECT_EQ(d.size(), c.tables.size());
        ASSERT_TRUE(d.count(c.id));
        const Rect r = d.at(c.id);
        EXPECT_EQ(r.x, c.attendu.x);
        EXPECT_EQ(r.y, c.attendu.y);
        EXPECT_EQ(r.largeur, c.attendu.largeur);
        EXPECT_EQ(r.hauteur, c.attendu.hauteur);
    }
}

TEST(KitPlan, AccrochageEtHauteur) {
    const struct {
        std::string forme;
        double x, y;
        std::pair<int, int> attendu;
    } cas[] = {
        {"", 29.9, 0, {20, 0}},       {"", 30, 10, {40, 20}},      {"", 2000, 0, {840, 0}},
        {"longue", 990, 0, {660, 0}}, {"", -50, -50, {0, 0}},      {"", 0, 9999, {0, 3840}},
        {"", 50, 50, {60, 60}},       {"", 49.9, 69.99, {40, 60}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(accrocherAuPlan(c.forme, c.x, c.y), c.attendu) << c.x << "," << c.y;

    const std::map<std::string, Rect> bas{{"a", Rect{0, 3740, 160, 160}}};
    EXPECT_EQ(hauteurPlan(bas, false), 3920);
    EXPECT_EQ(hauteurPlan(bas, true), 4000);
    EXPECT_EQ(hauteurPlan({}, false), 20);
    EXPECT_EQ(hauteurPlan({}, true), 260);
}

TEST(KitPlan, Libelles) {
    EXPECT_EQ(libelleTablePlan(carree("T1"), false), "Table T1");
    TablePlan c = carree("T1");
    c.etat = "occupee";
    EXPECT_EQ(libelleTablePlan(c, false), "Table T1, Occupée");
    c.etat = "autre";
    EXPECT_EQ(libelleTablePlan(c, false), "Table T1, ");
    EXPECT_EQ(libelleTablePlan(c, true), "Table T1, à déplacer");
}

namespace {
std::vector<TablePlan> salle() {
    TablePlan libre = placee("libre", 100, 100);
    TablePlan occupee = placee("occupee", 300, 100);
    occupee.etat = "occupee";
    TablePlan appel = placee("appel", 500, 100, "ronde");
    appel.etat = "appel";
    TablePlan nouvelle = placee("nouvelle", 100, 300, "longue");
    nouvelle.etat = "nouvelle_commande";
    return {libre, occupee, appel, nouvelle};
}
} // namespace

// On a 1000-px-wide plan, s = 1: colours, borders on device pixels, the hard shadow, the selected
// table's thicker ink border, and the plane's height.
TEST(KitPlan, TablesPeintesAChaqueRatio) {
    chargerPolicesUneFois();
    for (const double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({1000, 700}, r);
        t.monter(place(0, 0, 1000, std::nullopt,
                       cree<PlanDessine>(
                           salle(), [](std::size_t) {}, nullptr, "libre")));
        EXPECT_DOUBLE_EQ(t.rectDe(t.parType<PlanDessine>()).hauteur, 480); // 460 + 20
        EXPECT_EQ(t.pixelLogique(110, 140), qc(0xFFFFFFFF));
        EXPECT_EQ(t.pixelLogique(310, 140), qc(0xFF1F4FD1));
        EXPECT_EQ(t.pixelLogique(580, 110), qc(0xFFE63B2E));
        EXPECT_EQ(t.pixelLogique(120, 330), qc(0xFFFFD23F));
        // Hard ink shadow 3 px right of and below the red and yellow tables, none beside the blue one.
        EXPECT_EQ(t.pixelLogique(661.5, 180), qc(0xFF10204F));
        EXPECT_EQ(t.pixelLogique(441.5, 400), qc(0xFF10204F));
        EXPECT_EQ(t.pixelLogique(461.5, 180), qc(0xFFFFFFFF));
        // Borders in whole device pixels: the selected free table's ink border is 3 px snapped down,
        // the blue table's 2 px.
        const int sel = int(std::max(std::floor(3 * r), 1.0)), bord = int(std::floor(2 * r));
        const int y = px(180, r);
        EXPECT_EQ(t.pixel(px(100, r), y), qc(0xFF10204F));
        EXPECT_EQ(t.pixel(px(100, r) + sel - 1, y), qc(0xFF10204F));
        EXPECT_EQ(t.pixel(px(100, r) + sel, y), qc(0xFFFFFFFF));
        EXPECT_EQ(t.pixel(px(100, r) - 1, y), qc(0xFFFFFFFF));
        // The appel table is round: its corner is empty.
        EXPECT_EQ(t.pixelLogique(503, 103), qc(0xFFFFFFFF));
        (void)bord;
        EXPECT_TRUE(t.erreurs.empty());
    }
}

TEST(KitPlan, TapesEnVue) {
    chargerPolicesUneFois();
    std::vector<std::string> tapees;
    Testeur t({500, 400}, 1.25);
    // s = 0.5: the table at (100, 100) of 160 units is 80 px wide at (50, 50).
    t.monter(place(0, 0, 500, std::nullopt, cree<PlanDessine>(salle(), [&](std::size_t i) {
                       tapees.push_back(salle().at(i).id);
                   })));
    EXPECT_DOUBLE_EQ(t.rectDe(t.parType<PlanDessine>()).hauteur, 240);
    t.taper(Decalage{90, 90});
    t.taper(Decalage{129, 60});
    t.taper(Decalage{135, 60}); // between two tables
    t.taper(Decalage{60, 160}); // the long table: 170 px wide from (50, 150)
    EXPECT_EQ(tapees, (std::vector<std::string>{"libre", "libre", "nouvelle"}));
}

TEST(KitPlan, GlisserEtLacherEnEdition) {
    chargerPolicesUneFois();
    std::vector<std::string> tapees;
    std::vector<std::tuple<std::string, int, int>> deplacees;
    Testeur t({1000, 800}, 1.5);
    auto monter = [&] {
        t.monter(place(0, 0, 1000, std::nullopt,
                       cree<PlanDessine>(
                           salle(), [&](std::size_t i) { tapees.push_back(salle().at(i).id); },
                           [&](const std::string& id, int x, int y) { deplacees.emplace_back(id, x, y); })));
    };
    monter();
    EXPECT_DOUBLE_EQ(t.rectDe(t.parType<PlanDessine>()).hauteur, 720); // 460 + 260
    // The dot grid: a dot at (50, 50) and every 100 units, none between.
    EXPECT_EQ(t.pixelLogique(50, 50), qc(0xFFC9D3EE));
    EXPECT_EQ(t.pixelLogique(950, 650), qc(0xFFC9D3EE));
    EXPECT_EQ(t.pixelLogique(75, 50), qc(0xFFFFFFFF));

    // 5 px: a tap, nothing moves.
    t.glisser({350, 150}, {5, 0});
    EXPECT_EQ(tapees, std::vector<std::string>{"occupee"});
    EXPECT_TRUE(deplacees.empty());
    // 6 px: snapped and handed over; the plan itself keeps the table where it was.
    t.glisser({350, 150}, {6, 0});
    ASSERT_EQ(deplacees.size(), 1u);
    EXPECT_EQ(deplacees[0], std::make_tuple(std::string("occupee"), 300, 100));
    t.glisser({350, 150}, {55, 31});
    ASSERT_EQ(deplacees.size(), 2u);
    EXPECT_EQ(deplacees[1], std::make_tuple(std::string("occupee"), 360, 140));
    EXPECT_EQ(t.pixelLogique(310, 140), qc(0xFF1F4FD1));
    EXPECT_EQ(tapees.size(), 1u);

    // While dragged the table follows the pointer at 80 % with a shadow; a cancel puts it back.
    t.appuyer({350, 150});
    t.deplacer({350, 100});
    t.deplacer({350, 60});
    const QColor pendant = t.pixelLogique(310, 50);
    EXPECT_NEAR(pendant.blue(), 0xD1 * 0.8 + 255 * 0.2, 3);
    EXPECT_NEAR(pendant.red(), 0x1F * 0.8 + 255 * 0.2, 3);
    EXPECT_EQ(t.pixelLogique(310, 200), qc(0xFFFFFFFF));
    t.annuler({350, 60});
    EXPECT_EQ(t.pixelLogique(310, 200), qc(0xFF1F4FD1));
    EXPECT_EQ(deplacees.size(), 2u);

    // A pointer move neither builds nor lays out the plan again, and a table far from the dragged
    // one is not painted again.
    t.appuyer({350, 150});
    t.deplacer({350, 120});
    Noeud* plan = t.parType<PlanDessine>();
    const int constructions = plan->nombreConstructions();
    const int misesEnPage = t.renduDe(plan)->nombreMisesEnPage();
    const int peintures = t.renduDe(t.parCle(Cle("nouvelle")))->nombrePeintures();
    t.deplacer({360, 110});
    t.deplacer({380, 90});
    EXPECT_EQ(plan->nombreConstructions(), constructions);
    EXPECT_EQ(t.renduDe(plan)->nombreMisesEnPage(), misesEnPage);
    EXPECT_EQ(t.renduDe(t.parCle(Cle("nouvelle")))->nombrePeintures(), peintures);
    EXPECT_NEAR(t.pixelLogique(340, 90).blue(), 0xD1 * 0.8 + 255 * 0.2, 3); // it follows the pointer
    t.relacher({380, 90});
    ASSERT_EQ(deplacees.size(), 3u);
    EXPECT_EQ(deplacees[2], std::make_tuple(std::string("occupee"), 340, 40));
    EXPECT_TRUE(t.erreurs.empty());
}

// A plan taller than its scroll view builds the tables it shows (plus a margin), the others as they
// come into view; a table wholly below the plane's greatest height (here the 101st of the automatic
// layout, at 4 020 units) is never built: it would be drawn outside the plan, where no tap reaches.
TEST(KitPlan, SeulesLesTablesEnVueSontConstruites) {
    chargerPolicesUneFois();
    std::vector<TablePlan> tables;
    for (int i = 0; i < 300; ++i)
        tables.push_back(carree("a" + std::to_string(i)));
    std::vector<std::size_t> tapees;
    auto defilement = std::make_shared<ControleurDefilement>();
    auto vue = std::make_shared<DefilementSimple>(cree<PlanDessine>(tables, [&](std::size_t i) { tapees.push_back(i); }));
    vue->controleur = defilement;
    Testeur t({500, 400}, 1.25);
    t.monter(vue);
    // s = 0.5: the plane is 2 000 px tall, a row of five tables every 100 px.
    EXPECT_DOUBLE_EQ(t.rectDe(t.parType<PlanDessine>()).hauteur, 2000);
    const auto construites = [&] {
        return t.trouverTous([](Noeud& n) { return n.element().cle().texte().rfind('a', 0) == 0; }).size();
    };
    EXPECT_GE(construites(), 20u);
    EXPECT_LT(construites(), 60u);
    ASSERT_TRUE(t.parCle(Cle("a0")));
    EXPECT_FALSE(t.parCle(Cle("a99")));
    defilement->allerA(defilement->maximum());
    t.pomper();
    ASSERT_TRUE(t.parCle(Cle("a99")));
    EXPECT_FALSE(t.parCle(Cle("a0")));
    EXPECT_FALSE(t.parCle(Cle("a100")));
    EXPECT_LT(construites(), 60u);
    t.taper(t.parCle(Cle("a99")));
    EXPECT_EQ(tapees, (std::vector<std::size_t>{99}));
}
