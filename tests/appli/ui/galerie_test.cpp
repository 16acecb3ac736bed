// A gallery of the floor plan, PIN pads, choice grids, check boxes, dashed borders and pictograms in
// their states, written as PNG under the build tree (galerie/kit-plan-*.png) for a look by eye.
#include "commun/parcours.h"
#include "commun/galerie_essai.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/essai/testeur.h"
#include "noyau/format.h"
#include "outils_kit.h"
#include "ui/bordure_tirets.h"
#include "ui/dessin_plat.h"
#include "ui/grille_choix.h"
#include "ui/pave_pin.h"
#include "ui/plan_dessine.h"

#include <QDir>

using namespace essai_kit;

namespace {

// Five tables take the states in order, and index 3 is the only round one. The first table's
// legend is "4 pl."; the others show an amount, for example i = 2 gives id "t2", name "3" and
// 12500 × 2 = 25000.
std::vector<TablePlan> tablesGalerie() {
    std::vector<TablePlan> t;
    const char* etats[] = {"libre", "occupee", "nouvelle_commande", "appel", "addition"};
    for (int i = 0; i < 5; ++i)
        t.push_back({.id = "t" + std::to_string(i),
                     .nom = std::to_string(i + 1),
                     .forme = i == 3 ? "ronde" : "",
                     .etat = etats[i],
                     .legende = i > 0 ? format::montant(12500 * i) : "4 pl."});
    // The long table is the only one given a position of its own.
    t.push_back({.id = "L", .nom = "Terrasse longue", .forme = "longue", .x = 600, .y = 260});
    return t;
}

PtrElement galerie() {
    // Dark backdrop for the third pad, which is drawn dark.
    DecorationBoite encre;
    encre.couleur = 0xFF10204F;
    Enfants pictos;
    // One 32-px drawing per pictogram key; they wrap in a `Repli` with 8 px both ways.
    for (const auto& p : pictogrammes)
        pictos.push_back(cree<DessinPlat>(std::string(p.cle), 32));
    // The first plan is built with `nullptr` in the third argument and the id "t0" in the fourth.
    // The first pad shows an error line. The last pad gets `true, true` for the busy and dark
    // flags, in the argument order the PIN tests use.
    Enfants ligne1{
        cree<BoiteTaillee>(600, std::nullopt,
                           cree<PlanDessine>(
                               tablesGalerie(), [](std::size_t) {}, nullptr, "t0")),
        cree<BoiteTaillee>(320, std::nullopt, cree<PavePin>([](const std::string&) {}, "Code incorrect")),
        cree<BoiteDecoree>(
            encre, cree<BoiteTaillee>(320, std::nullopt,
                                      cree<PavePin>([](const std::string&) {}, std::nullopt, true, true)))};
    // The second plan takes a callback with a string and two ints where the first had `nullptr`.
    // The grid selects value 2 with two columns of 60-px tiles, each (300 − 8) / 2 = 146 wide.
    Enfants ligne2{
        cree<BoiteTaillee>(600, std::nullopt,
                           cree<PlanDessine>(
                               tablesGalerie(), [](std::size_t) {}, [](const std::string&, int, int) {})),
        cree<BoiteTaillee>(
            300, std::nullopt,
            cree<GrilleChoix<int>>(
                std::vector<std::pair<int, std::string>>{
                    {1, "Espèces"}, {2, "MTN MoMo"}, {3, "Moov Money"}, {4, "Celtiis Cash"}, {5, "Ardoise"}},
                2, nullptr, 60, 2, "Moyen")),
        colonne({rangee({cree<CaseCochee>(true), cree<CaseCochee>(false)}, 8),
                 cree<BordureTirets>(0xFFC9D3EE, 18, Couleur(0x99FFFFFF), Marges{16, 32, 16, 32},
                                     cree<BoiteTaillee>(120, 20)),
                 cree<BordureTirets>(0xFF1F4FD1, 16, std::nullopt, Marges{}, cree<BoiteTaillee>(96, 46))},
                12)};
    // A 10-px margin, rows 20 apart and aligned at the top, with the pictograms last.
    return cree<Rembourrage>(Marges::toutes(10),
                             colonne({rangee(std::move(ligne1), 20, AlignementTransversal::debut),
                                      rangee(std::move(ligne2), 20, AlignementTransversal::debut),
                                      cree<Repli>(std::move(pictos), 8, 8)},
                                     20, AlignementTransversal::debut));
}

} // namespace

GALERIE(KitPlanGalerie, Png) {
    // The static flag registers the fonts only once across every test of the binary.
    chargerPolicesUneFois();
    const QString dossier = essai::dossierGalerie();
    for (const double r : {1.0, 1.5}) {
        // 1320 × 1000 logical pixels, so the three rows fit side by side.
        Testeur t({1320, 1000}, r);
        DecorationBoite fond;
        fond.couleur = 0xFFF3F5FB;
        t.monter(cree<BoiteDecoree>(fond, galerie()));
        // The file name is chosen outright, as only 1 and 1.5 occur.
        const QString chemin = dossier + QStringLiteral("/kit-plan-r%1.png").arg(r == 1 ? "1" : "1.5");
        EXPECT_TRUE(t.enregistrerPng(chemin)) << chemin.toStdString();
        EXPECT_TRUE(t.erreurs.empty());
    }
}
