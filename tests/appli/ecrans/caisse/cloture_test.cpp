// The blind closing: the count sent by denomination, the gap answered by the venue, its explanation
// with an approval above the threshold, and the closed register's result.
#include "caisse_essai.h"

#include "ecrans/caisse/cloture.h"
#include "noyau/format.h"
#include "ui/texte.h"

#include "moteur/saisie/editable.h"
#include "moteur/saisie/rendu_editable.h"

using namespace essai_caisse;

namespace {

// The cashier's register with a gap to explain, its closing opened at the explanation step.
auto clotureAExpliquer(Caisse& c, int64_t ecart) {
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    Json& caisse = c.serveur.lieu().etat()["caisses"][0];
    caisse["statut"] = "ecart_a_expliquer";
    caisse["ecart"] = ecart;
    return c.ouvrir<bool>([](Contexte& ctx) { return ouvrirCloture(ctx, "caisse-1", "ecart_a_expliquer"); });
}

} // namespace

TEST(Cloture, ComptageParValeur) {
    EXPECT_EQ(comptage({}), Json::object());
    EXPECT_EQ(comptage({{"b500", 3}, {"p500", 4}, {"b10000", 0}, {"p5", 2}}), (Json{{"500", 7}, {"5", 2}}));
}

TEST(Cloture, EcartExpliqueAvecValidation) {
    Caisse c;
    c.serveur.configuration()["etablissement"]["seuil_ecart_validation"] = 1000;
    c.arreter();
    c.demarrer();
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    c.serveur.lieu().etat()["caisses"][0]["fond_declare"] = 5000;
    auto o = c.ouvrir<bool>([](Contexte& ctx) { return ouvrirCloture(ctx, "caisse-1", std::nullopt); });
    ASSERT_TRUE(c.affiche("Billets"));
    // 3 notes and 4 coins of 500 make one denomination.
    for (int i = 0; i < 3; ++i) c.taperCle("plus-b500");
    c.saisir("nombre-p500", "4");
    EXPECT_TRUE(c.affiche(format::montant(3500)));
    // "−" at 0 stays 0 and leaves the field empty; a fifth digit cannot be typed.
    c.taperCle("moins-b1000");
    EXPECT_EQ(c.t.texteDe(c.t.parCle(Cle("nombre-b1000"))), "");
    c.saisir("nombre-p5", "12345");
    EXPECT_EQ(c.t.texteDe(c.t.parCle(Cle("nombre-p5"))), "1234");
    c.saisir("nombre-p5", "0");
    EXPECT_EQ(c.t.texteDe(c.t.parCle(Cle("nombre-p5"))), "0");
    c.taperCle("valider-comptage");
    ASSERT_TRUE(c.affiche("Clôturer ma caisse"));
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Écart constaté"); }));
    const auto envoi = c.operationsRecues().back().json()["operations"][0]["donnees"];
    EXPECT_EQ(envoi["comptage"], (Json{{"500", 7}}));
    EXPECT_TRUE(c.affiche(format::montant(-1500)));
    EXPECT_TRUE(c.affiche("Moins d’espèces que prévu."));
    EXPECT_TRUE(c.affiche("Au-delà de " + format::montant(1000) + ", un gérant ou le patron doit valider."));
    EXPECT_EQ(c.t.parCle(Cle("imprimer-recu")), nullptr);
    EXPECT_FALSE(c.actif("cloturer-explication"));
    c.saisir("explication", "   ");
    EXPECT_FALSE(c.actif("cloturer-explication"));
    c.saisir("explication", " Monnaie rendue en trop ");
    c.taperCle("cloturer-explication");
    c.code("5173");
    ASSERT_TRUE(c.affiche("Il faut l’accord d’un gérant ou du patron :"));
    c.taperCle("validateur-m-koffi");
    c.code("1357");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Caisse clôturée · écart expliqué"); }));
    EXPECT_TRUE(c.affiche(format::montant(-1500)));
    EXPECT_EQ(c.serveur.lieu().etat()["caisses"][0]["explication"], "Monnaie rendue en trop");
    c.taperCle("terminer");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur);
}

TEST(Cloture, OuverteALExplicationEtCaisseJuste) {
    // Opened at the explanation step: no drawer, no note, no approval asked up front.
    {
        Caisse c;
        auto o = clotureAExpliquer(c, 200);
        EXPECT_TRUE(c.affiche("Écart constaté"));
        EXPECT_TRUE(c.affiche("Écart à expliquer"));
        EXPECT_EQ(c.t.parTexte("Au-delà de " + format::montant(0) + ", un gérant ou le patron doit valider."), nullptr);
        c.saisir("explication", "Pièce perdue");
        c.taperCle("cloturer-explication");
        c.code("5173");
        ASSERT_TRUE(c.attendre([&] { return c.affiche("Caisse clôturée · écart expliqué"); }));
        EXPECT_TRUE(c.affiche("+" + format::montant(200)));
        c.t.revenir();
        ASSERT_TRUE(c.finir(*o));
        EXPECT_FALSE(o->valeur);
    }
    // A count equal to what is expected closes at once.
    {
        Caisse c;
        c.connecter("m-ines", "5173");
        c.ouvrirCaisse();
        c.serveur.lieu().etat()["caisses"][0]["fond_declare"] = 10000;
        auto o = c.ouvrir<bool>([](Contexte& ctx) { return ouvrirCloture(ctx, "caisse-1", std::nullopt); });
        c.taperCle("plus-b10000");
        c.taperCle("valider-comptage");
        c.code("5173");
        ASSERT_TRUE(c.attendre([&] { return c.affiche("Caisse juste"); }));
        EXPECT_TRUE(c.affiche("Caisse clôturée"));
        EXPECT_TRUE(c.serveur.lieu().etat().value("a_verifier", Json::array()).empty()); // nothing to check
        c.taperCle("terminer");
        ASSERT_TRUE(c.finir(*o));
        EXPECT_TRUE(o->valeur);
    }
}

// A gap closes on the cashier's word: the venue applies it and raises it for the owner, who reads who
// closed, the gap and the explanation, and marks it handled with a comment.
TEST(Cloture, EcartExpliqueAVerifierParLePatron) {
    Caisse c;
    auto o = clotureAExpliquer(c, -1500);
    c.saisir("explication", " Monnaie rendue\nen trop ");
    // A text area with no visible label: the lines typed show from its top-left, one under the other.
    EXPECT_FALSE(c.t.trouver([](Noeud& n) {
        return dynamic_cast<const Texte*>(&n.element()) && n.element().texteAffiche() == "Explication";
    }));
    const Rect zone = c.t.rectDe(c.t.parCle(Cle("explication")));
    const Rect lignes = c.t.rectDe(c.t.parType<TexteEditable>());
    EXPECT_LE(lignes.y - zone.y, 14);
    EXPECT_GE(lignes.hauteur, 2 * 24);
    c.taperCle("cloturer-explication");
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Caisse clôturée · écart expliqué"); }));
    EXPECT_EQ(c.textesToasts(TypeAnnonce::attention),
              std::vector<std::string>{"Enregistré. Le patron verra ce point « à vérifier »."});
    EXPECT_EQ(c.serveur.lieu().etat()["caisses"][0]["statut"], "cloturee");

    Api patron(c.serveur.url(), nullptr, c.serveur.racines());
    patron.poserJetonAppareil(c.serveur.ouvrirSessionPatron());
    Json points = c.attendreTache(patron.lire("/patron/etab-essai/a-verifier"));
    ASSERT_EQ(points.size(), 1u) << points.dump();
    EXPECT_EQ(points[0]["resume"], "Écart de caisse de \u22121\u202F500 F (Inès Houngbo) : Monnaie rendue en trop");
    EXPECT_TRUE(points[0]["traite_le"].is_null());
    const std::string id = points[0]["id"];

    c.attendreTache(patron.ecrire("/patron/etab-essai/a-verifier/" + id, Json{{"commentaire", "Vu avec Inès"}}));
    points = c.attendreTache(patron.lire("/patron/etab-essai/a-verifier"));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0]["traite_le"].is_string()) << points.dump();
    EXPECT_EQ(points[0]["commentaire"], "Vu avec Inès");
    c.taperCle("terminer");
    ASSERT_TRUE(c.finir(*o));
}

// A long explanation keeps its box three lines high: the lines scroll so that the caret's stays in
// view, at the end as typed, at the top when the caret goes back up; a tap lands on the line shown.
TEST(Cloture, LongueExplicationDefileDansSaZone) {
    Caisse c;
    auto o = clotureAExpliquer(c, -1500);
    ASSERT_NE(c.t.parCle(Cle("explication")), nullptr);
    EXPECT_EQ(c.t.rectDe(c.t.parCle(Cle("explication"))).hauteur, 100);
    c.saisir("explication", "Un\nDeux\nTrois\nQuatre\nCinq\nSix\nSept\nHuit");
    EXPECT_EQ(c.t.rectDe(c.t.parCle(Cle("explication"))).hauteur, 100);
    const Noeud* saisie = c.t.parType<TexteEditable>();
    const Noeud* boiteSaisie =
        c.t.trouver([&](Noeud& n) { return dynamic_cast<RenduEditable*>(c.t.renduDe(&n)) != nullptr; });
    ASSERT_NE(boiteSaisie, nullptr);
    auto* rendu = dynamic_cast<RenduEditable*>(c.t.renduDe(boiteSaisie));
    const Rect lignes = c.t.rectDe(boiteSaisie);
    EXPECT_EQ(lignes.hauteur, 3 * 24);
    // The caret after "Huit", on the last line shown.
    EXPECT_EQ(rendu->defilementVertical(), 5 * 24);
    EXPECT_EQ(rendu->rectCurseur().y, 2 * 24);
    // A tap past the end of the first line shown puts the caret after "Six".
    c.t.taper(Decalage{lignes.x + 100, lignes.y + 12});
    EXPECT_EQ(c.t.valeurDe(saisie).extremite, int(QString("Un\nDeux\nTrois\nQuatre\nCinq\nSix").size()));
    // Five lines up: the first line shows at the top.
    for (int i = 0; i < 5; ++i)
        c.t.toucher(Qt::Key_Up);
    c.t.pomper();
    EXPECT_EQ(c.t.valeurDe(saisie).extremite, 2);
    EXPECT_EQ(rendu->defilementVertical(), 0);
    EXPECT_EQ(rendu->rectCurseur().y, 0);
    EXPECT_TRUE(c.t.erreurs.empty());
    c.t.revenir();
    ASSERT_TRUE(c.finir(*o));
}
