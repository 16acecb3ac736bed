// The owner shell: the sections a role sees, side bar or bottom tabs by width, the "Plus" page, the
// venue switch and the pages keyed by section and venue.
#include "patron_essai.h"

#include "patron/espace_patron.h"
#include "patron/rubriques.h"
#include "patron/suivi/page_aujourdhui.h"
#include "patron/suivi/page_groupe.h"

#include "moteur/elements/composants.h"

using namespace essai_patron;
using namespace moteur;

namespace {

std::vector<std::string> titres(const std::vector<Rubrique>& liste) {
    std::vector<std::string> v;
    for (const Rubrique& r : liste)
        v.push_back(r.titre);
    return v;
}

TEST(Rubriques, CeQueChaqueRoleVoitSelonLeTypeDeCommerce) {
    using L = std::vector<std::string>;
    struct Cas {
        const char* role;
        bool boutique;
        L attendu;
    };
    const L gerant{"Aujourd’hui", "Carte", "Tables et QR", "Clôtures", "Ardoises", "Rapports et export",
                   "Personnel", "Achats et marges", "Ventes en détail"};
    const L gerantBoutique{"Aujourd’hui", "Articles", "Clôtures", "Ardoises", "Rapports et export",
                           "Personnel", "Achats et marges", "Ventes en détail"};
    const Cas cas[] = {{"gerant", false, gerant}, {"gerant", true, gerantBoutique}, {"caissier", false, gerant}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(titres(rubriquesVisibles(c.role, true, c.boutique)), c.attendu);
    }
    EXPECT_EQ(rubriquesVisibles("patron", true, false).size(), 20u);
    const auto boutique = rubriquesVisibles("patron", true, true);
    EXPECT_EQ(boutique.size(), 19u);
    EXPECT_EQ(boutique[1].titre, "Articles");
    EXPECT_EQ(rubriquesVisibles("patron", false, false).size(), 15u);
    for (const Rubrique& r : rubriquesVisibles("patron", true, false))
        EXPECT_TRUE(rubriques::hebergee(r.chemin)) << r.chemin;
}

class Espace : public ::testing::Test {
protected:
    void ouvrir(Taille taille, bool deuxEtablissements = true) {
        b = std::make_unique<BancPatron>(taille);
        if (!deuxEtablissements) b->serveur.lieu().etat()["patron"].erase("autres_etablissements");
        b->monter(cree<EspacePatron>(""));
        ASSERT_TRUE(b->connecter());
        b->t.pomper();
    }
    void choisir(const std::string& id) {
        b->conteneur->lancer(b->patron().choisirEtablissement(id));
        ASSERT_TRUE(b->attendreQue([&] { return b->ouvert().choisi == id; }));
        b->t.pomper();
    }
    std::unique_ptr<BancPatron> b;
};

TEST_F(Espace, OngletsDuBasSelonLeRoleEtLeCommerce) {
    ouvrir({767.9, 800});
    EXPECT_FALSE(b->t.parCle("laterale:"));
    EXPECT_TRUE(b->t.parCle("toutes-les-rubriques"));
    using L = std::vector<std::string>;
    EXPECT_EQ(b->cles("onglet:"), (L{"", "/carte", "/tables", "/equipe", "/plus"}));
    EXPECT_TRUE(b->t.parTexte("Tables et QR"));
    // The shop of the account, where the owner is its manager.
    choisir("etab-boutique");
    EXPECT_EQ(b->cles("onglet:"), (L{"", "/carte", "/plus"}));
    EXPECT_TRUE(b->t.parTexte("Articles"));
}

TEST_F(Espace, BarreLateraleA768EtRubriqueDeTousLesEtablissementsEnDernier) {
    ouvrir({768, 800});
    EXPECT_FALSE(b->t.parCle("onglets-bas"));
    const auto lignes = b->cles("laterale:");
    ASSERT_EQ(lignes.size(), 21u);
    EXPECT_EQ(lignes.back(), "/groupe");
    EXPECT_TRUE(b->t.parTexte("Rodrigue Houngbo"));
    EXPECT_TRUE(b->t.parTexte("Patron"));

    // "Compte et sortie" opens "Plus": no side-bar row is the current one then.
    b->t.taper(b->t.parCle("compte-et-sortie"));
    EXPECT_TRUE(b->t.parTexte("Toutes les rubriques"));
    for (const std::string& chemin : lignes) {
        const Rect r = b->t.rectDe(b->t.parCle("laterale:" + chemin));
        EXPECT_NE(b->t.pixelLogique(r.x + 3, r.y + r.hauteur / 2), QColor(0xFFFFD23F)) << chemin;
    }
}

TEST_F(Espace, UnSeulEtablissementPasDeRubriqueDeGroupe) {
    ouvrir({1280, 800}, false);
    const auto lignes = b->cles("laterale:");
    EXPECT_EQ(lignes.size(), 20u);
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(), "/groupe"), 0);
}

TEST_F(Espace, ChangerDEtablissementDepuisPlusResteSurPlusEtLaPageRepartAZero) {
    ouvrir({1280, 800});
    b->t.taper(b->t.parCle("laterale:/equipe"));
    Noeud* page = b->t.parCle("page:/equipe|etab-essai");
    ASSERT_TRUE(page);

    b->t.taper(b->t.parCle("compte-et-sortie"));
    ASSERT_TRUE(b->t.parCle("passer:etab-boutique"));
    b->t.taper(b->t.parCle("passer:etab-boutique"));
    ASSERT_TRUE(b->attendreQue([&] { return b->ouvert().choisi == "etab-boutique"; }));
    b->t.pomper();
    // Still "Plus", now for the shop run as its manager.
    EXPECT_TRUE(b->t.parCle("page:/plus|etab-boutique"));
    EXPECT_TRUE(b->t.parTexte("Gérant"));
    EXPECT_TRUE(b->t.parCle("passer:etab-essai"));
    EXPECT_FALSE(b->t.parCle("passer:etab-boutique"));
    EXPECT_FALSE(b->t.parCle("laterale:/equipe"));
}

TEST_F(Espace, DansUneFenetreEtroiteLaMoletteAmeneAuBasDePlus) {
    // The wheel stays over one spot while the tiles pass under it, gaps between them included.
    ouvrir({400, 780});
    b->t.taper(b->t.parCle("toutes-les-rubriques"));
    const auto toutEnBas = [&] {
        for (int i = 0; i < 40; ++i)
            b->t.molette({200, 400}, {0, 120});
    };
    const auto revenirAuDessusDesOnglets = [&] {
        const Rect revenir = b->t.rectDe(b->t.parCle("revenir"));
        return revenir.y + revenir.hauteur <= b->t.rectDe(b->t.parCle("onglets-bas")).y;
    };
    toutEnBas();
    EXPECT_TRUE(revenirAuDessusDesOnglets());
    // The shop's page is shorter, the venue's longer again: the end of each is still reached.
    for (const std::string id : {"etab-boutique", "etab-essai"}) {
        SCOPED_TRACE(id);
        b->t.taper(b->t.parCle("passer:" + id));
        ASSERT_TRUE(b->attendreQue([&] { return b->ouvert().choisi == id; }));
        b->t.pomper();
        toutEnBas();
        EXPECT_TRUE(revenirAuDessusDesOnglets());
    }
}

TEST_F(Espace, UnePageRestaEnPlaceApresUnChangementVersUnRoleQuiNeLaVoitPas) {
    ouvrir({1280, 800});
    b->t.taper(b->t.parCle("laterale:/equipe"));
    choisir("etab-boutique");
    // The page follows the current path only; the side bar follows the role.
    EXPECT_TRUE(b->t.parCle("page:/equipe|etab-boutique"));
    EXPECT_FALSE(b->t.parCle("laterale:/equipe"));
}

TEST_F(Espace, LaPageDeGroupeChoisitEtRevientALAccueil) {
    ouvrir({1280, 1400}); // every side-bar row in view
    b->t.taper(b->t.parCle("laterale:/groupe"));
    Noeud* groupe = b->t.parType<PageGroupe>();
    ASSERT_TRUE(groupe);
    // What the shell gives the all-venues page: choose a venue, then home.
    dynamic_cast<const PageGroupe&>(groupe->element()).ouvrirEtablissement("etab-boutique");
    ASSERT_TRUE(b->attendreQue([&] { return b->ouvert().choisi == "etab-boutique"; }));
    b->t.pomper();
    EXPECT_TRUE(b->t.parCle("page:|etab-boutique"));
    // Home's go-to opens a visible section only.
    Noeud* accueil = b->t.parType<PageAujourdhui>();
    ASSERT_TRUE(accueil);
    dynamic_cast<const PageAujourdhui&>(accueil->element()).ouvrirRubrique("/stock"); // closed to a manager
    b->t.pomper();
    EXPECT_TRUE(b->t.parCle("page:|etab-boutique"));
    dynamic_cast<const PageAujourdhui&>(b->t.parType<PageAujourdhui>()->element()).ouvrirRubrique("/ardoises");
    b->t.pomper();
    EXPECT_TRUE(b->t.parCle("page:/ardoises|etab-boutique"));
}

TEST_F(Espace, PlusCompteSesTuilesEtLesRangeParDeuxDes640) {
    struct Cas {
        double largeur;
        bool parDeux;
    };
    for (const Cas c : {Cas{639, false}, Cas{640, true}}) {
        SCOPED_TRACE(c.largeur);
        ouvrir({c.largeur, 2400});
        b->t.taper(b->t.parCle("toutes-les-rubriques"));
        // Twenty sections, all venues, one other venue, sign out and back to the staff application.
        const auto tuiles = b->cles("rubrique:");
        EXPECT_EQ(tuiles.size(), 21u);
        EXPECT_TRUE(b->t.parCle("passer:etab-boutique"));
        const Rect deconnecter = b->t.rectDe(b->t.parCle("deconnecter"));
        const Rect revenir = b->t.rectDe(b->t.parCle("revenir"));
        // 24 tiles: by two, "Revenir" stands beside "Me déconnecter".
        EXPECT_EQ(deconnecter.y == revenir.y, c.parDeux);
        b.reset();
    }
}

TEST_F(Espace, LePatronDUneBoutiqueSansAutreEtablissement) {
    b = std::make_unique<BancPatron>(Taille{500, 2400});
    Json& patron = b->serveur.lieu().etat()["patron"];
    patron.erase("autres_etablissements");
    b->serveur.lieu().etat()["configuration"]["etablissement"]["type_commerce"] = "boutique";
    b->monter(cree<EspacePatron>("/plus"));
    ASSERT_TRUE(b->connecter());
    b->t.pomper();
    EXPECT_EQ(b->cles("rubrique:").size(), 19u); // the owner of the shop: nineteen sections
    EXPECT_TRUE(b->t.parCle("deconnecter"));
    EXPECT_TRUE(b->t.parCle("revenir"));
    EXPECT_FALSE(b->t.parCle("rubrique:/groupe"));
}

// Two quick taps on "Me déconnecter" sign out once.
TEST_F(Espace, UnDoubleTapNeDeconnecteQuUneFois) {
    ouvrir({500, 2400});
    b->t.taper(b->t.parCle("onglet:/plus"));
    b->t.pomper();
    Noeud* tuile = b->t.parCle("deconnecter");
    ASSERT_TRUE(tuile);
    const Decalage centre = b->t.rectDe(tuile).centre();
    b->t.taper(centre);
    b->t.taper(centre);
    ASSERT_TRUE(b->attendreQue([&] { return std::holds_alternative<PatronAConnecter>(b->etat()); }));
    b->attendreQue([] { return false; }, std::chrono::milliseconds(20), 10);
    EXPECT_EQ(b->serveur.requetes("POST", "/v1/deconnexion").size(), 1u);
}

TEST_F(Espace, MeDeconnecterEtRevenirALAppli) {
    ouvrir({500, 2400});
    b->t.taper(b->t.parCle("onglet:/plus"));
    b->t.taper(b->t.parCle("deconnecter"));
    ASSERT_TRUE(b->attendreQue([&] { return std::holds_alternative<PatronAConnecter>(b->etat()); }));
    EXPECT_EQ(b->serveur.requetes("POST", "/v1/deconnexion").size(), 1u);
    ASSERT_TRUE(b->connecter());
    b->t.pomper();
    b->t.taper(b->t.parCle("toutes-les-rubriques"));
    b->t.taper(b->t.parCle("revenir"));
    ASSERT_TRUE(b->attendreQue([&] { return std::holds_alternative<PatronFerme>(b->etat()); }));
    // On a personal device the session stays for the next opening.
    EXPECT_EQ(b->serveur.requetes("POST", "/v1/deconnexion").size(), 1u);
}

} // namespace
