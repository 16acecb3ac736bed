// A gallery of the offers and purchasing pages, their tabs and sheets in the owner shell, wide and
// narrow, written as PNG under the build tree (galerie/patron-offres-*.png, patron-achats-*.png).
#include "commun/parcours.h"
#include "../patron_essai.h"

#include "noyau/jours.h"
#include "patron/espace_patron.h"
#include "patron/kit/elements.h"

using namespace essai_patron;
using namespace moteur;

namespace {

// A whole owner shell, brought up against a fake server whose state is seeded first: two offers,
// today's dish, one supplier and one recipe. The mount and sign-in come after the seeding, so the
// first reads already find that state.
struct EcranGalerieOffres {
    EcranGalerieOffres(Taille taille, const char* section) : b(taille) {
        Json& etat = b.serveur.lieu().etat();
        // One offer is an active percentage offer on drinks, the other an inactive fixed price on
        // one dish, so the list shows both states.
        etat["offres"] = Json::array(
            {{{"id", "of-1"}, {"nom", "Happy hour"}, {"type", "pourcentage"}, {"valeur", 20}, {"jours", Json::array({0, 1, 2, 3})},
              {"debut", "17:00"}, {"fin", "19:00"}, {"categories", Json::array({"c-boissons"})}, {"plats", Json::array()},
              {"du", nullptr}, {"au", "2099-03-09"}, {"actif", true}},
             {{"id", "of-2"}, {"nom", "Prix du soir"}, {"type", "prix"}, {"valeur", 2500}, {"jours", Json::array({4, 5})},
              {"debut", "21:00"}, {"fin", "23:00"}, {"categories", Json::array()}, {"plats", Json::array({"p-poulet"})},
              {"du", nullptr}, {"au", nullptr}, {"actif", false}}});
        // Marking the chicken as today's dish is what gives the dish-of-the-day tab its
        // "partager:p-poulet" button, tapped further down.
        for (Json& c : etat["carte"]["categories"])
            for (Json& p : c["plats"])
                if (p["id"] == "p-poulet") p["du_jour_le"] = jours::isoDuJour(jours::aujourdhui());
        etat["fournisseurs"] = Json::array(
            {{{"id", "f-1"}, {"nom", "Brasserie du Bénin"}, {"telephone", "+229 97 00 11 22"}, {"note", "Livre le mardi"}, {"actif", true}}});
        // A recipe for the beer gives the margins tab its "marge:p-biere" row to open.
        etat["recettes"] = {{"p-biere", {{"ingredients", Json::array({{{"produit", "s-biere"}, {"quantite", 1}}})}}}};
        b.monter(cree<EspacePatron>(section));
        EXPECT_TRUE(b.connecter());
        attendre();
    }
    // Waits until the bench is idle and no loading placeholder is left, then pumps once more so
    // the last answers are drawn before a picture is taken.
    void attendre() {
        EXPECT_TRUE(b.attendreQue([&] { return b.auRepos() && !b.t.parType<patron::ChargementPatron>(); }));
        b.t.pomper();
    }
    // Each picture also checks that nothing is still loading and that the engine reported no
    // errors.
    void photo(const QString& nom) {
        attendre();
        // (A sheet over reads of its own says "Chargement…" until both are in.)
        EXPECT_EQ(b.t.parTexte("Chargement…"), nullptr) << nom.toStdString();
        const QString chemin = dossierGalerie() + "/" + nom + ".png";
        EXPECT_TRUE(b.t.enregistrerPng(chemin)) << chemin.toStdString();
        EXPECT_TRUE(b.t.erreurs.empty());
    }
    // The key is awaited because sheets and lists fill in after their reads. An ASSERT failing
    // here leaves only this helper, not the test.
    void taper(const std::string& cle) {
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle(cle) != nullptr; })) << cle;
        b.t.taper(b.t.parCle(cle));
        b.t.pomper();
    }
    // Tabs are found by their visible label, so a renamed tab fails here first.
    void onglet(const std::string& libelle) {
        ASSERT_TRUE(b.t.parTexte(libelle)) << libelle;
        b.t.taper(b.t.parTexte(libelle));
        b.t.pomper();
        attendre();
    }
    BancPatron b;
};

struct FormatGalerieOffres {
    Taille taille;
    const char* nom;
};
// Wide and narrow sizes, each name ending the PNG file names, e.g.
// "patron-offres-codes-etroit.png".
const FormatGalerieOffres kFormatsGalerieOffres[] = {{{1280, 800}, "large"}, {{390, 1200}, "etroit"}};

} // namespace

// Each block builds a fresh screen, dropped at its closing brace, so every sheet opens from the
// page's starting state.
GALERIE(GalerieOffres, OngletsEtFeuilles) {
    for (const FormatGalerieOffres& f : kFormatsGalerieOffres) {
        SCOPED_TRACE(f.nom);
        {
            EcranGalerieOffres v(f.taille, "/offres");
            v.photo(QStringLiteral("patron-offres-periodes-%1").arg(f.nom));
            v.taper("nouvelle-offre");
            v.photo(QStringLiteral("patron-offres-fiche-%1").arg(f.nom));
        }
        {
            EcranGalerieOffres v(f.taille, "/offres");
            v.onglet("Codes promo");
            v.photo(QStringLiteral("patron-offres-codes-%1").arg(f.nom));
            v.taper("nouveau-code");
            v.photo(QStringLiteral("patron-offres-code-fiche-%1").arg(f.nom));
        }
        {
            EcranGalerieOffres v(f.taille, "/offres");
            v.onglet("Plat du jour");
            v.photo(QStringLiteral("patron-offres-plat-du-jour-%1").arg(f.nom));
            v.taper("partager:p-poulet");
            v.photo(QStringLiteral("patron-offres-affiche-%1").arg(f.nom));
        }
    }
}

// One screen walks every tab in turn.
GALERIE(GalerieOffres, AchatsEtMarges) {
    for (const FormatGalerieOffres& f : kFormatsGalerieOffres) {
        SCOPED_TRACE(f.nom);
        EcranGalerieOffres v(f.taille, "/achats");
        v.photo(QStringLiteral("patron-achats-benefice-%1").arg(f.nom));
        v.onglet("Marges");
        v.photo(QStringLiteral("patron-achats-marges-%1").arg(f.nom));
        v.taper("marge:p-biere");
        v.photo(QStringLiteral("patron-achats-recette-%1").arg(f.nom));
        // The open sheet is closed before the next tab is tapped.
        v.b.t.revenir();
        v.b.t.pomper();
        v.onglet("Bons de commande");
        v.photo(QStringLiteral("patron-achats-bons-%1").arg(f.nom));
        v.taper("nouveau-bon");
        v.photo(QStringLiteral("patron-achats-bon-fiche-%1").arg(f.nom));
        v.b.t.revenir();
        v.b.t.pomper();
        v.onglet("Fournisseurs");
        v.photo(QStringLiteral("patron-achats-fournisseurs-%1").arg(f.nom));
    }
}
