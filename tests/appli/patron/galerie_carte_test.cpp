// A gallery of the menu and stock pages and their sheets in the owner shell, wide and narrow,
// written as PNG under the build tree (galerie/patron-carte-*.png, patron-stock-*.png).
#include "commun/parcours.h"
#include "patron_essai.h"

#include "patron/espace_patron.h"

#include "moteur/integration/vue.h"

#include <algorithm>

using namespace essai_patron;
using namespace moteur;

namespace {

// Mounts the owner shell on one section, signs in and waits until the bench is idle and the
// section's marker control exists, so each photo starts from a loaded page.
struct Vue {
    Vue(Taille taille, const char* section) : b(taille) {
        b.monter(cree<EspacePatron>(section));
        EXPECT_TRUE(b.connecter());
        EXPECT_TRUE(b.attendreQue([&] { return b.auRepos() && b.t.parCle(attendu(section)); }));
        b.t.pomper();
    }
    // Marker per section: a menu category for /carte, the products table for any other section.
    static std::string attendu(const char* section) {
        return std::string(section) == "/carte" ? "categorie:c-plats" : "tableau-produits";
    }
    // Waits for idleness, checks no "Chargement…" remains, writes the PNG into the gallery folder
    // and expects the tester's error list to stay empty.
    void photo(const QString& nom) {
        EXPECT_TRUE(b.attendreQue([&] { return b.auRepos(); }));
        b.t.pomper();
        EXPECT_EQ(b.t.parTexte("Chargement…"), nullptr) << nom.toStdString();
        const QString chemin = dossierGalerie() + "/" + nom + ".png";
        EXPECT_TRUE(b.t.enregistrerPng(chemin)) << chemin.toStdString();
        EXPECT_TRUE(b.t.erreurs.empty());
    }
    // Waits for the key to appear, then taps it and pumps events so the result is drawn.
    void taper(const std::string& cle) {
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle(cle) != nullptr; })) << cle;
        b.t.taper(b.t.parCle(cle));
        b.t.pomper();
    }
    // Scrolls the wheel over the screen's middle until the control with key `cle` is in view.
    void amener(const std::string& cle) {
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle(cle) != nullptr; })) << cle;
        const Taille vue = b.t.vue().tailleLogique();
        // At most 40 wheel steps of 200 units; the loop returns once the control lies wholly
        // within the view height, otherwise the test fails.
        for (int i = 0; i < 40; ++i) {
            const Rect r = b.t.rectDe(b.t.parCle(cle));
            if (r.haut() >= 0 && r.bas() <= vue.hauteur) return;
            // The wheel goes over the control's column, kept one unit inside the view's edges, at
            // mid-height.
            const double x = std::clamp(r.centre().dx, 1.0, vue.largeur - 1);
            // A control above the top scrolls up with a negative step, one below scrolls down.
            b.t.molette(Decalage{x, vue.hauteur / 2}, Decalage{0, r.haut() < 0 ? -200.0 : 200.0});
        }
        FAIL() << cle << " hors de vue";
    }
    BancPatron b;
};

struct Format {
    Taille taille;
    const char* nom;
};
// Wide and narrow sizes; every photo is taken in both.
const Format kFormats[] = {{{1280, 800}, "large"}, {{390, 1200}, "etroit"}};

GALERIE(GalerieCarte, PageEtFeuilles) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.nom);
        {
            // Each sheet starts from a freshly mounted menu page.
            Vue v(f.taille, "/carte");
            v.photo(QStringLiteral("patron-carte-%1").arg(f.nom));
            v.taper("ouvrir:p-poisson");
            v.photo(QStringLiteral("patron-carte-plat-%1").arg(f.nom));
            v.taper("photo-dessins");
            v.photo(QStringLiteral("patron-carte-plat-dessins-%1").arg(f.nom));
            // A choice added beside the dish's own, still unnamed.
            v.amener("ajouter-choix");
            v.taper("ajouter-choix");
            v.photo(QStringLiteral("patron-carte-plat-choix-%1").arg(f.nom));
        }
        {
            Vue v(f.taille, "/carte");
            v.taper("nouvelle-categorie");
            v.photo(QStringLiteral("patron-carte-categorie-%1").arg(f.nom));
        }
        {
            Vue v(f.taille, "/carte");
            v.taper("importer");
            v.photo(QStringLiteral("patron-carte-import-%1").arg(f.nom));
            // Pastes two headings with priced lines, one priced 0 and a blank line between groups,
            // then reads it; the review sheet is photographed once its add button appears.
            v.b.t.entrerTexte(v.b.t.parCle("liste"), "Grillades\nPoulet bicyclette 3 500\nAgouti 0\n\nBoissons\nSodabi 500\n");
            v.b.t.pomper();
            v.taper("lire-liste");
            v.b.attendreQue([&] { return v.b.t.parCle("rc-ajouter") != nullptr; });
            v.photo(QStringLiteral("patron-carte-relecture-%1").arg(f.nom));
        }
    }
}

GALERIE(GalerieCarte, StockEtSesOnglets) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.nom);
        Vue v(f.taille, "/stock");
        v.photo(QStringLiteral("patron-stock-produits-%1").arg(f.nom));
        v.taper("modifier:s-biere");
        v.photo(QStringLiteral("patron-stock-fiche-%1").arg(f.nom));
        // Closes the product sheet before going through the tabs.
        v.b.t.revenir();
        v.b.t.pomper();
        // Tabs 1 to 3 are photographed under these names, in this order.
        const char* onglets[] = {"mouvements", "inventaires", "bar"};
        for (int i = 1; i <= 3; ++i) {
            v.taper("onglet:" + std::to_string(i));
            v.photo(QStringLiteral("patron-stock-%1-%2").arg(onglets[i - 1]).arg(f.nom));
        }
    }
}

} // namespace
