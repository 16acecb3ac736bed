// Cash-outs: an expense asks only the author's code, an advance by a cashier a manager's as well;
// the amount, the reason and the member decide whether it can be sent.
#include "caisse_essai.h"

#include "ecrans/caisse/depense.h"
#include "noyau/format.h"

using namespace essai_caisse;

TEST(Depense, DepenseAvecSonSeulCode) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    // The handle `o` tracks whether the dialog has finished, which finir later waits on.
    auto o = c.ouvrirSansValeur([](Contexte& ctx) { return ouvrirDepense(ctx, "caisse-1"); });
    // With nothing entered the button reads a zero amount and stays disabled.
    EXPECT_EQ(c.libelle("sortir"), "Sortir " + format::montant(0) + " de la caisse");
    EXPECT_FALSE(c.actif("sortir"));
    // Sending needs both a positive amount and a non-blank reason: 0 with "Glace" stays disabled,
    // and so does 1500 with only spaces.
    c.saisir("montant-depense", "0");
    c.saisir("motif-depense", "Glace");
    EXPECT_FALSE(c.actif("sortir"));
    c.saisir("montant-depense", "1500");
    c.saisir("motif-depense", "   ");
    EXPECT_FALSE(c.actif("sortir"));
    c.saisir("motif-depense", "Pour le bar");
    c.taper("Gaz"); // replaces the reason
    EXPECT_EQ(c.t.texteDe(c.t.parCle(Cle("motif-depense"))), "Gaz");
    c.saisir("motif-depense", "  Gaz du mois ");
    c.taperCle("sortir");
    ASSERT_TRUE(c.affiche("Dépense de caisse"));
    // The summary shows the reason trimmed of its surrounding spaces.
    EXPECT_TRUE(c.affiche(format::montant(1500) + " · Gaz du mois"));
    c.code("5173");
    // For this expense the author's code alone is enough: no approval prompt follows.
    EXPECT_EQ(c.t.parTexte("Il faut l’accord d’un gérant ou du patron :"), nullptr);
    ASSERT_TRUE(c.finir(*o));
    const Json& caisse = c.serveur.lieu().etat()["caisses"][0];
    EXPECT_EQ(caisse["depenses"], 1500);
    const Json mouvement = c.serveur.lieu().etat()["mouvements"][0];
    EXPECT_EQ(mouvement["motif"], "Gaz du mois");
    EXPECT_EQ(mouvement["type"], "depense");
    // A plain expense records no beneficiary, unlike an advance.
    EXPECT_FALSE(mouvement.contains("beneficiaire"));
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(), "Sortie de caisse enregistrée");
}

TEST(Depense, AvanceAUnMembre) {
    struct Cas {
        const char* membre;
        const char* pin;
        bool validateur;
    };
    // The `validateur` flag states whether, after the author's code, the approval prompt appears
    // and a second member must enter a code.
    for (const Cas& cas : {Cas{"m-ines", "5173", true}, Cas{"m-koffi", "1357", false}}) {
        SCOPED_TRACE(cas.membre);
        Caisse c;
        c.connecter(cas.membre, cas.pin);
        c.ouvrirCaisse(cas.membre);
        auto o = c.ouvrirSansValeur([](Contexte& ctx) { return ouvrirDepense(ctx, "caisse-1"); });
        c.taper("Avance à l’équipe");
        c.saisir("montant-depense", "5000");
        c.saisir("motif-depense", "Avance sur salaire");
        EXPECT_TRUE(c.affiche("Choisir"));
        EXPECT_FALSE(c.actif("sortir")); // nobody chosen
        // The members are read from the dialog's first display; the menu opened before they have
        // arrived fills when they do.
        c.taperCle("pour-qui");
        // The member list comes from the team request, so the test waits for that request and then
        // for the member's entry in the menu.
        ASSERT_TRUE(c.attendre([&] { return !c.serveur.requetes("GET", "/v1/equipe/tous").empty(); }));
        ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("membre-m-awa")) != nullptr; }));
        c.taperCle("membre-m-awa");
        c.t.avancer(std::chrono::seconds(1));
        ASSERT_TRUE(c.affiche("Awa Diallo"));
        ASSERT_TRUE(c.actif("sortir"));
        c.taperCle("sortir");
        ASSERT_TRUE(c.affiche("Avance à un membre"));
        c.code(cas.pin);
        // The prompt appears exactly when the case's flag says so; m-rose then approves with her
        // own code.
        EXPECT_EQ(c.affiche("Il faut l’accord d’un gérant ou du patron :"), cas.validateur);
        if (cas.validateur) {
            c.taperCle("validateur-m-rose");
            c.code("3690");
        }
        ASSERT_TRUE(c.finir(*o));
        const Json mouvement = c.serveur.lieu().etat()["mouvements"][0];
        EXPECT_EQ(mouvement["beneficiaire"], "m-awa");
        EXPECT_EQ(mouvement["type"], "avance_personnel");
    }
}

// Two quick taps on "Pour qui" open one menu.
TEST(Depense, UnDoubleTapSurPourQuiOuvreUnSeulMenu) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse("m-ines");
    auto o = c.ouvrirSansValeur([](Contexte& ctx) { return ouvrirDepense(ctx, "caisse-1"); });
    c.taper("Avance à l’équipe");
    // Two taps in quick succession must push only one route.
    EXPECT_EQ(c.routesDeDeuxTapes("pour-qui"), 1u);
}

// Offline, a cash-out needs a code: it is refused on the device and the dialog stays open.
TEST(Depense, SansReseauLeDialogueResteOuvert) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    auto o = c.ouvrirSansValeur([](Contexte& ctx) { return ouvrirDepense(ctx, "caisse-1"); });
    c.saisir("montant-depense", "200");
    c.taper("Charbon");
    // With the server side stopped, the code is refused on the device.
    c.serveur.arreter(essai::Cote::Serveur);
    c.taperCle("sortir");
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return !c.textesToasts(TypeAnnonce::erreur).empty(); }));
    EXPECT_EQ(c.textesToasts(TypeAnnonce::erreur).back(),
              "Pas de réseau : cette action demande un code, elle sera possible dès son retour.");
    // The dialog remains unfinished and its button active, so the same entry can be sent again.
    EXPECT_FALSE(o->fini);
    EXPECT_TRUE(c.actif("sortir"));
    // Once the server is back, finishing succeeds without re-entering the amount or reason.
    c.serveur.demarrer(essai::Cote::Serveur);
    c.t.revenir();
    ASSERT_TRUE(c.finir(*o));
}
