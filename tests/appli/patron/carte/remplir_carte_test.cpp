// The menu import sheet opened from the menu page, against the demo venue: a typed list read into
// the review, an edit kept as the draft when the sheet closes, the draft resumed, the import.
#include "../patron_essai.h"

#include "patron/carte/page_carte.h"
#include "patron/kit/elements.h"
#include "ui/bouton.h"

using namespace essai_patron;
using namespace moteur;

namespace {

std::string derniereAnnonceRemplirCarte() {
    const auto& liste = BancPatron::courant()->annonces().liste();
    return liste.empty() ? std::string() : liste.front()->texte;
}

struct Import {
    Import() : b({1280, 1800}) {}
    void ouvrir() {
        b.monter(cree<PageCarte>());
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("importer") != nullptr; }));
    }
    void ouvrirFeuille() {
        b.t.taper(b.t.parCle("importer"));
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("lire-liste") || b.t.parCle("rc-ajouter"); }));
        // The draft's first read has its answer.
        ASSERT_TRUE(b.attendreQue([&] { return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; }));
        b.t.pomper();
    }
    const Bouton* bouton(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        return n ? &dynamic_cast<const Bouton&>(n->element()) : nullptr;
    }
    BancPatron b;
};

TEST(RemplirCarte, ListeLueRelueGardeeReprisePuisImportee) {
    Import i;
    i.ouvrir();
    i.ouvrirFeuille();
    Testeur& t = i.b.t;
    EXPECT_TRUE(t.parTexte("Remplir ma carte d’un coup"));
    EXPECT_FALSE(i.bouton("lire-liste")->onTap);
    t.entrerTexte(t.parCle("liste"), " \n  \n");
    t.pomper();
    EXPECT_FALSE(i.bouton("lire-liste")->onTap); // blank text

    t.entrerTexte(t.parCle("liste"), "Grillades\nPoulet bicyclette 3 500\nBrochettes de bœuf 1 500\n");
    t.pomper();
    t.taper(t.parCle("lire-liste"));
    ASSERT_TRUE(i.b.attendreQue([&] { return t.parCle("rc-ajouter") != nullptr; }));
    EXPECT_EQ(i.bouton("rc-ajouter")->libelle, "Ajouter 2 plats à ma carte");
    const auto& resume = dynamic_cast<const patron::AlertePatron&>(t.parCle("rc-resume")->element());
    EXPECT_EQ(resume.texte, "2 plats dans 1 catégorie. Relisez les noms et les prix avant d’ajouter.");
    EXPECT_EQ(resume.ton, patron::TonAlerte::info);

    // An edit, then the sheet closes before the draft's delay: the draft is written at once.
    const auto lignes = i.b.cles("rc-modifier:");
    ASSERT_EQ(lignes.size(), 2u);
    t.taper(t.parCle("rc-modifier:" + lignes[0]));
    t.pomper();
    t.entrerTexte(t.parCle("rc-prix:" + lignes[0]), "4000");
    t.pomper();
    EXPECT_TRUE(t.revenir());
    t.pomper();
    ASSERT_TRUE(i.b.attendreQue([&] { return i.b.serveur.lieu().etat().contains("brouillon_carte"); }));
    const Json brouillon = i.b.serveur.lieu().etat()["brouillon_carte"];
    EXPECT_EQ(brouillon["categories"][0]["plats"][0]["prix"], 4000);

    // Reopened on the same draft, then imported: the page shows the new dishes, no draft is left.
    i.ouvrirFeuille();
    // The draft is read from the venue when the sheet opens.
    EXPECT_TRUE(i.b.attendreQue([&] {
        return t.parTexte("Vous reprenez votre relecture là où vous l’aviez laissée. Elle est gardée tant que vous "
                          "n’avez pas ajouté ces plats.") != nullptr;
    }));
    ASSERT_TRUE(i.b.attendreQue([&] { return i.bouton("rc-ajouter") && i.bouton("rc-ajouter")->onTap; }));
    t.taper(t.parCle("rc-ajouter"));
    ASSERT_TRUE(i.b.attendreQue([&] { return !t.parCle("rc-ajouter") && t.parTexte("Poulet bicyclette"); }));
    EXPECT_EQ(derniereAnnonceRemplirCarte(), "2 plats ajoutés à votre carte.");
    EXPECT_FALSE(i.b.serveur.lieu().etat().contains("brouillon_carte"));
    bool trouve = false;
    for (const Json& c : i.b.serveur.lieu().etat()["carte"]["categories"])
        for (const Json& p : c["plats"])
            if (p["nom"] == "Poulet bicyclette") trouve = p["prix"] == 4000;
    EXPECT_TRUE(trouve);
}

TEST(RemplirCarte, LignesAVerifierEtRecommencer) {
    Import i;
    i.ouvrir();
    i.ouvrirFeuille();
    Testeur& t = i.b.t;
    // A price of 0 is read as a line to check.
    t.entrerTexte(t.parCle("liste"), "Desserts\nGlace 0\nSalade de fruits 800\n");
    t.pomper();
    t.taper(t.parCle("lire-liste"));
    ASSERT_TRUE(i.b.attendreQue([&] { return t.parCle("rc-ajouter") != nullptr; }));
    EXPECT_EQ(i.bouton("rc-ajouter")->libelle, "Encore 1 ligne à vérifier");
    EXPECT_FALSE(i.bouton("rc-ajouter")->onTap);
    const auto ouverte = i.b.cles("rc-bon:");
    ASSERT_EQ(ouverte.size(), 1u);
    // "C’est bon" waits for a price.
    EXPECT_FALSE(dynamic_cast<const patron::BoutonLien&>(t.parCle("rc-bon:" + ouverte[0])->element()).onTap);
    t.entrerTexte(t.parCle("rc-prix:" + ouverte[0]), "1200");
    t.pomper();
    t.taper(t.parCle("rc-bon:" + ouverte[0]));
    t.pomper();
    EXPECT_EQ(i.bouton("rc-ajouter")->libelle, "Ajouter 2 plats à ma carte");

    // Removing every line leaves nothing to add.
    for (const std::string& l : i.b.cles("rc-retirer:")) {
        t.taper(t.parCle("rc-retirer:" + l));
        t.pomper();
    }
    EXPECT_TRUE(t.parTexte("Il ne reste rien à ajouter."));
    EXPECT_EQ(i.bouton("rc-ajouter")->libelle, "Ajouter 0 plat à ma carte");
    EXPECT_FALSE(i.bouton("rc-ajouter")->onTap);

    // Starting over goes back to the start screen with the typed list kept.
    t.taper(t.parCle("rc-recommencer"));
    t.pomper();
    ASSERT_TRUE(t.parCle("lire-liste"));
    EXPECT_EQ(t.texteDe(t.parCle("liste")), "Desserts\nGlace 0\nSalade de fruits 800\n");
    ASSERT_TRUE(i.b.attendreQue([&] { return !i.b.serveur.lieu().etat().contains("brouillon_carte"); }));
}

} // namespace
