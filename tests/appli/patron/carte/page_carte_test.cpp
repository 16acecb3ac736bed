// The owner's menu page against the demo venue: the cards and rows as the menu holds them, the
// search, the sold-out switch seen by the staff, the category sheet and its removal.
#include "../patron_essai.h"

#include "patron/carte/page_carte.h"
#include "patron/espace_patron.h"
#include "patron/kit/elements.h"
#include "ui/bouton.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/saisie/controleur.h"
#include "moteur/saisie/editable.h"
#include "ui/champs.h"

#include <QAccessible>

using namespace essai_patron;
using namespace moteur;
using essai::RequeteHttp;
using essai::Script;

namespace {

struct Carte {
    explicit Carte(Taille taille = {1280, 2000}) : b(taille) {}

    void ouvrir(const std::function<void(Json&)>& preparer = {}) {
        if (preparer) preparer(b.serveur.lieu().etat());
        b.monter(cree<PageCarte>());
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("categorie:c-plats") || b.t.parType<patron::VidePatron>(); }));
    }
    const Bouton* bouton(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        return n ? &dynamic_cast<const Bouton&>(n->element()) : nullptr;
    }
    Json& plat(const std::string& id) {
        for (Json& c : b.serveur.lieu().etat()["carte"]["categories"])
            for (Json& p : c["plats"])
                if (p["id"] == id) return p;
        throw std::runtime_error("plat absent");
    }
    std::vector<RequeteHttp> requetes(const std::string& methode, const std::string& chemin) {
        return b.serveur.requetes(methode, "/v1/patron/etab-essai" + chemin);
    }
    BancPatron b;
};

std::string derniereAnnoncePageCarte() {
    const auto& liste = BancPatron::courant()->annonces().liste();
    return liste.empty() ? std::string() : liste.front()->texte;
}

TEST(PageCarte, LignesBadgesEtRecherche) {
    Carte c;
    c.ouvrir([](Json& etat) {
        Json& plats = etat["carte"]["categories"][0]["plats"];
        plats[0]["description"] = "Avec alloco";
        plats[1]["description"] = "Ne doit pas paraître";
        plats[0].erase("prix");
        Json sansNom = plats[1];
        sansNom["id"] = "p-sans-nom";
        sansNom["nom"] = "Riz sans nom d’option";
        sansNom["groupes_options"] = Json::array({{{"nom", " "}}, {{"nom", ""}}});
        sansNom["description"] = "Sauce maison";
        plats.push_back(sansNom);
    });
    Testeur& t = c.b.t;
    // Option groups whose names are all blank say nothing: the description shows instead.
    EXPECT_TRUE(t.parTexte("Sauce maison"));
    // Options hide the description; a dish without groups and description offers "Modifier".
    EXPECT_TRUE(t.parTexte("Accompagnement · Sauces"));
    EXPECT_FALSE(t.parTexte("Ne doit pas paraître"));
    EXPECT_TRUE(t.parTexte("Avec alloco"));
    EXPECT_TRUE(t.parTexte("—")); // no price
    EXPECT_TRUE(t.parTexte("Au kilo"));
    EXPECT_TRUE(t.parTexte("Prix à saisir"));
    EXPECT_EQ(c.bouton("epuise:p-pate")->libelle, "Remettre");
    EXPECT_EQ(c.bouton("epuise:p-poulet")->libelle, "Épuisé");
    EXPECT_TRUE(t.parTexte("Bar"));
    EXPECT_TRUE(t.parTexte("Cuisine"));
    // Categories with dishes never offer their removal.
    EXPECT_TRUE(c.b.cles("retirer:").empty());

    // The search looks at dish names only, lower-cased, and drops the categories left empty.
    t.entrerTexte(t.parCle("recherche"), "  BIÈ");
    t.pomper();
    EXPECT_FALSE(t.parCle("categorie:c-plats"));
    EXPECT_TRUE(t.parCle("plat:p-biere"));
    EXPECT_FALSE(t.parCle("plat:p-sodabi"));
    t.entrerTexte(t.parCle("recherche"), "boissons");
    t.pomper();
    EXPECT_TRUE(c.b.cles("categorie:").empty());
    EXPECT_FALSE(t.parType<patron::VidePatron>()); // no message for a search without match
    t.editableDe(t.parCle("recherche"))->controleur->vider();
    t.pomper();
    EXPECT_EQ(c.b.cles("categorie:"), (std::vector<std::string>{"c-plats", "c-boissons"}));
}

// A menu of hundreds of dishes, in a scroll view as the owner space shows it: only the rows that
// show are made; the search finds the last one, whose switch writes that dish.
TEST(PageCarte, UneLongueCarteNeFaitQueLesLignesVisibles) {
    Carte c({1280, 800});
    Json& plats = c.b.serveur.lieu().etat()["carte"]["categories"][0]["plats"];
    const Json modele = plats[0];
    for (int i = 0; i < 400; ++i) {
        Json p = modele;
        p["id"] = "p-long-" + std::to_string(i);
        p["nom"] = "Plat long " + std::to_string(i);
        p["epuise"] = false;
        plats.push_back(p);
    }
    auto defilement = std::make_shared<ControleurDefilement>();
    auto vue = std::make_shared<DefilementSimple>(cree<PageCarte>());
    vue->controleur = defilement;
    c.b.monter(vue);
    ASSERT_TRUE(c.b.connecter());
    Testeur& t = c.b.t;
    ASSERT_TRUE(c.b.attendreQue([&] { return t.parCle("categorie:c-plats") != nullptr; }));
    const size_t montees = c.b.cles("plat:").size();
    EXPECT_GT(montees, 3u);
    EXPECT_LT(montees, 60u) << "every row was made";
    EXPECT_FALSE(t.parCle("plat:p-long-399"));
    t.entrerTexte(t.parCle("recherche"), "long 399");
    t.pomper();
    EXPECT_EQ(c.b.cles("plat:"), std::vector<std::string>{"p-long-399"});
    t.taper(t.parCle("epuise:p-long-399"));
    ASSERT_TRUE(c.b.attendreQue([&] { return !c.requetes("PATCH", "/plats/p-long-399").empty(); }));
    EXPECT_EQ(c.requetes("PATCH", "/plats/p-long-399").back().json(), (Json{{"epuise", true}}));
}

TEST(PageCarte, EpuiseEcritLaCarteQueLEquipeLit) {
    Carte c;
    c.ouvrir();
    c.b.t.taper(c.b.t.parCle("epuise:p-poulet"));
    ASSERT_TRUE(c.b.attendreQue([&] { return c.bouton("epuise:p-poulet")->libelle == "Remettre"; }));
    EXPECT_EQ(derniereAnnoncePageCarte(), "Poulet braisé est marqué épuisé.");
    EXPECT_EQ(c.plat("p-poulet")["epuise"], true);
    const auto envois = c.requetes("PATCH", "/plats/p-poulet");
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0].json(), (Json{{"epuise", true}}));

    // The staff's menu is the same one.
    const Json carteEquipe = c.b.serveur.lieu().etat()["carte"];
    bool vu = false;
    for (const Json& cat : carteEquipe["categories"])
        for (const Json& p : cat["plats"])
            if (p["id"] == "p-poulet") vu = p.value("epuise", false);
    EXPECT_TRUE(vu);

    c.b.t.taper(c.b.t.parCle("epuise:p-pate"));
    ASSERT_TRUE(c.b.attendreQue([&] { return c.bouton("epuise:p-pate")->libelle == "Épuisé"; }));
    EXPECT_EQ(derniereAnnoncePageCarte(), "Pâte rouge est de nouveau disponible.");
}

TEST(PageCarte, NouvelleCategoriePuisRetrait) {
    Carte c;
    c.ouvrir();
    Testeur& t = c.b.t;
    t.taper(t.parCle("nouvelle-categorie"));
    t.pomper();
    ASSERT_TRUE(t.parCle("creer"));
    t.entrerTexte(t.parCle("categorie-nom"), "   ");
    t.taper(t.parCle("creer"));
    t.pomper();
    EXPECT_EQ(derniereAnnoncePageCarte(), "Donnez un nom à la catégorie.");
    EXPECT_TRUE(c.requetes("POST", "/categories").empty());

    // A refusal keeps the sheet and its name, and lets "Créer" be tapped again.
    c.b.serveur.scripter("POST", "/v1/patron/etab-essai/categories",
                         Script::erreur(409, "doublon", "Cette catégorie existe déjà.").seulement(1));
    t.entrerTexte(t.parCle("categorie-nom"), "  Desserts ");
    t.taper(t.parCle("creer"));
    ASSERT_TRUE(c.b.attendreQue([&] { return derniereAnnoncePageCarte() == "Cette catégorie existe déjà."; }));
    t.pomper();
    ASSERT_TRUE(c.bouton("creer") && c.bouton("creer")->onTap);
    t.taper(t.parCle("creer"));
    ASSERT_TRUE(c.b.attendreQue([&] { return !t.parCle("creer") && t.parTexte("Desserts"); }));
    const auto envois = c.requetes("POST", "/categories");
    ASSERT_EQ(envois.size(), 2u);
    EXPECT_EQ(envois[1].json(), (Json{{"nom", "Desserts"}, {"poste", "cuisine"}, {"ordre", 2}}));
    EXPECT_TRUE(t.parTexte("Aucun plat dans cette catégorie."));

    const std::vector<std::string> retirer = c.b.cles("retirer:");
    ASSERT_EQ(retirer.size(), 1u);
    t.taper(t.parCle("retirer:" + retirer[0]));
    ASSERT_TRUE(c.b.attendreQue([&] { return !t.parTexte("Desserts"); }));
    EXPECT_EQ(derniereAnnoncePageCarte(), "Catégorie retirée.");
}

TEST(PageCarte, CarteVideEtModeBoutique) {
    Carte c({767, 2000});
    c.ouvrir([](Json& etat) {
        etat["carte"]["categories"] = Json::array();
        etat["configuration"]["etablissement"]["type_commerce"] = "boutique";
    });
    Testeur& t = c.b.t;
    ASSERT_TRUE(c.b.attendreQue([&] { return t.parTexte("Les articles") != nullptr; }));
    EXPECT_TRUE(t.parTexte("Aucun article pour l’instant"));
    EXPECT_FALSE(c.bouton("ajouter")->onTap);
    EXPECT_EQ(c.bouton("ajouter")->libelle, "Ajouter un article");
    EXPECT_TRUE(c.bouton("importer")->onTap);
    EXPECT_EQ(c.bouton("importer")->libelle, "Ajouter d’un coup");
    EXPECT_TRUE(c.bouton("nouvelle-categorie")->onTap);
}

// What a screen reader reads on the menu page in the owner shell of a phone, through Qt's
// accessibility interfaces: the menu button and the current section's tab, each dish a button named
// by the dish, and its sold-out switch saying what it does to that dish, pressed as a tool presses.
TEST(PageCarte, CeQuUnLecteurDEcranEnLit) {
    BancPatron b({390, 1600});
    b.monter(cree<EspacePatron>("/carte"));
    ASSERT_TRUE(b.connecter());
    ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("epuise:p-poisson") != nullptr; }));
    auto fenetre = [&] { return fenetreAccessible(b.t.accessibilite()); };
    QAccessibleInterface* menu = interfaceNommee(fenetre(), "Toutes les rubriques");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::Button);
    QAccessibleInterface* onglet = interfaceNommee(fenetre(), "Carte");
    ASSERT_NE(onglet, nullptr);
    EXPECT_EQ(onglet->role(), QAccessible::Button);
    EXPECT_TRUE(onglet->state().selected);

    QAccessibleInterface* plat = interfaceNommee(fenetre(), "Poisson braisé");
    ASSERT_NE(plat, nullptr);
    EXPECT_EQ(plat->role(), QAccessible::Button);
    QAccessibleInterface* epuiser = interfaceNommee(fenetre(), "Marquer Poisson braisé épuisé");
    ASSERT_NE(epuiser, nullptr);
    EXPECT_EQ(epuiser->role(), QAccessible::Button);
    epuiser->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(b.attendreQue(
        [&] { return interfaceNommee(fenetre(), "Remettre Poisson braisé en vente") != nullptr; }));
    EXPECT_TRUE(b.t.erreurs.empty());
}

} // namespace
