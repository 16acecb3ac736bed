// Lazy grids: only the rows that show (plus the margin) are built, in equal columns with the gap
// between them, the last row completed; a rebuild with fewer cells (a search) asks the builder again
// for what shows only; the cells built carry their semantics.
#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/defilement/grille_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/semantique.h"
#include "moteur/essai/testeur.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace moteur;

namespace {

std::string cleCaseGrille(int i) {
    return "case:" + std::to_string(i);
}

// `nombre` buttons 40 px tall named "Case i" (the i-th of `ids` when given), counting how often each
// index is built.
PtrElement grilleEssai(int nombre, int colonnes, std::map<int, int>& constructions,
                       std::shared_ptr<std::vector<int>> ids = nullptr) {
    auto g = std::make_shared<GrilleParesseuse>(nombre, colonnes, 10, [&constructions, ids](Contexte&, int i) {
        ++constructions[i];
        const int id = ids ? (*ids)[size_t(i)] : i;
        return cree<Semantique>(InfosSemantiques{.libelle = "Case " + std::to_string(id), .role = RoleSemantique::bouton},
                                cree<BoiteTaillee>(std::nullopt, 40.0, nullptr, Cle(cleCaseGrille(id))));
    });
    g->marge = 100;
    return g;
}

std::set<int> casesConstruites(Testeur& t, int nombre) {
    std::set<int> v;
    for (int i = 0; i < nombre; ++i)
        if (t.parCle(Cle(cleCaseGrille(i)))) v.insert(i);
    return v;
}

} // namespace

TEST(GrilleParesseuse, NeConstruitQueLesRangeesVuesEnColonnesEgales) {
    struct Cas {
        int nombre, colonnes;
        double position; // clamped to the end
    };
    for (const Cas& c : {Cas{1000, 3, 0}, Cas{1000, 3, 5025}, Cas{1000, 3, 1e9}, Cas{7, 2, 0}, Cas{2000, 1, 0}}) {
        auto ctrl = std::make_shared<ControleurDefilement>();
        std::map<int, int> constructions;
        Testeur t({320, 300});
        auto d = std::make_shared<DefilementSimple>(grilleEssai(c.nombre, c.colonnes, constructions));
        d->controleur = ctrl;
        t.monter(d);
        const int rangees = (c.nombre + c.colonnes - 1) / c.colonnes;
        EXPECT_EQ(ctrl->maximum(), std::max(0.0, rangees * 50.0 - 10 - 300)) << c.nombre;
        ctrl->allerA(std::min(c.position, ctrl->maximum()));
        t.pomper();
        // Built: the rows (50 px apart, 40 + 10) that reach within 100 px of the 300-px view.
        std::set<int> attendu;
        for (int i = 0; i < c.nombre; ++i) {
            const double haut = (i / c.colonnes) * 50 - ctrl->position();
            if (haut + 40 >= -100 && haut <= 400) attendu.insert(i);
        }
        EXPECT_EQ(casesConstruites(t, c.nombre), attendu) << c.nombre << " à " << c.position;
        // Equal columns 10 px apart; the last row's cell as wide as the others.
        const double largeur = (320 - 10.0 * (c.colonnes - 1)) / c.colonnes;
        for (int i : attendu) {
            const Rect r = t.rectDe(t.parCle(Cle(cleCaseGrille(i))));
            EXPECT_DOUBLE_EQ(r.x, (i % c.colonnes) * (largeur + 10)) << i;
            EXPECT_DOUBLE_EQ(r.largeur, largeur) << i;
            EXPECT_DOUBLE_EQ(r.y, (i / c.colonnes) * 50 - ctrl->position()) << i;
        }
        // What is built is reached through the semantics tree, nothing else is.
        std::set<std::string> noms;
        for (EntreeSemantique* e : t.semantique().toutes())
            if (e->infos().role == RoleSemantique::bouton) noms.insert(e->nom());
        EXPECT_EQ(noms.size(), attendu.size());
        for (int i : attendu) EXPECT_TRUE(noms.count("Case " + std::to_string(i))) << i;
        EXPECT_TRUE(t.erreurs.empty());
    }
}

TEST(GrilleParesseuse, UneRechercheNeReconstruitQueCeQuiSeVoit) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    std::map<int, int> constructions;
    Testeur t({320, 300});
    const auto page = [&](std::shared_ptr<std::vector<int>> ids) {
        auto d = std::make_shared<DefilementSimple>(grilleEssai(int(ids->size()), 3, constructions, ids));
        d->controleur = ctrl;
        return d;
    };
    auto tous = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 5000; ++i) tous->push_back(i);
    t.monter(page(tous));
    constructions.clear();
    // Only the multiples of 7: 715 cells, of which the first rows show.
    auto filtre = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 5000; i += 7) filtre->push_back(i);
    t.monter(page(filtre));
    std::set<int> construites;
    for (const auto& [i, n] : constructions) construites.insert(i);
    std::set<int> attendu;
    for (int i = 0; i < 27; ++i) attendu.insert(i); // 9 rows of 3 reach within 100 px of the view
    EXPECT_EQ(construites, attendu);
    EXPECT_TRUE(t.parCle(Cle(cleCaseGrille(0))) && t.parCle(Cle(cleCaseGrille(161))));
    EXPECT_FALSE(t.parCle(Cle(cleCaseGrille(1))));
    EXPECT_EQ(ctrl->maximum(), 239 * 50.0 - 10 - 300);
    // The search gives nothing: an empty grid, nothing built.
    constructions.clear();
    t.monter(page(std::make_shared<std::vector<int>>()));
    EXPECT_TRUE(constructions.empty());
    EXPECT_TRUE(casesConstruites(t, 5000).empty());
    EXPECT_TRUE(t.erreurs.empty());
}
