// Register closings, the journal and the points to check, against the demo venue: what the register
// recorded shows in the closings and the journal, the journal pages by cursor and reports a broken
// chain, and a point to check is handled with its comment.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/page_a_verifier.h"
#include "patron/suivi/page_clotures.h"
#include "patron/suivi/page_journal.h"
#include "serveur/module.h"
#include "etat/annonces.h"
#include "ui/texte.h"

using namespace essai_patron;
using namespace moteur;
using namespace std::chrono_literals;
using essai::Script;

namespace {

// The next-page cursor is the curseur query value, percent-decoded: "a%2Bb%26c" gives "a+b&c". A
// present but empty value gives "", while a missing parameter, an empty link or an unparsable URL
// gives nullopt. Unknown journal types and the empty type are shown as they stand.
TEST(Journal, CurseurEtLibelles) {
    const std::pair<const char*, std::optional<std::string>> cas[] = {
        {"", std::nullopt},
        {"https://lieu/v1/patron/e/journal", std::nullopt},
        {"https://lieu/v1/patron/e/journal?curseur=42", "42"},
        {"/v1/patron/e/journal?x=1&curseur=a%2Bb%26c", "a+b&c"},
        {"https://lieu/journal?curseur=", ""},
        {"http://[::1/journal?curseur=3", std::nullopt},
    };
    for (const auto& [suivant, attendu] : cas) EXPECT_EQ(journal::curseur(suivant), attendu) << suivant;
    EXPECT_EQ(journal::libelle("caisse.ouvrir"), "Ouverture de caisse");
    EXPECT_EQ(journal::libelle("zimo.installation"), "Installation par l’équipe Zimo");
    EXPECT_EQ(journal::libelle("inconnu.type"), "inconnu.type");
    EXPECT_EQ(journal::libelle(""), "");
}

class Controle : public ::testing::Test {
protected:
    // The fixture is at 20:00 Benin time on 14 December 2026, with the team seeded and the owner
    // connected before each test.
    Controle() {
        const format::Instant t = format::lireInstant("2026-12-14T19:00:00Z");
        horloge.emplace(t);
        b.serveur.poserHorloge([t] { return t; });
        b.serveur.semerEquipe();
        EXPECT_TRUE(b.connecter());
        // On each change, the listener stores the text of the front announcement, so tests read
        // the latest message from vues.back(). The announcements handle is captured by value in
        // the lambda.
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(a.liste().front()->texte);
        });
    }

    bool voit(const std::string& t) {
        return b.attendreQue([&] {
            b.t.pomper();
            return b.t.parTexte(t) != nullptr;
        });
    }
    void appliquer(const char* type, Json d) {
        const Json r = b.serveur.lieu().appliquer(Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", std::move(d)}});
        ASSERT_EQ(r.value("resultat", ""), "acceptee") << r.dump();
    }
    // typeid equality matches only elements whose exact dynamic type is Texte, so subclasses and
    // the engine's paragraph beneath do not double the count.
    size_t compte(const std::string& t) {
        // One visible text is one `Texte` (the engine's paragraph under it answers the same text).
        return b.t.trouverTous([&](Noeud& n) {
                      return typeid(n.element()) == typeid(Texte) && n.element().texteAffiche() == std::optional<std::string>(t);
                  }).size();
    }

    std::optional<essai::HorlogeA> horloge;
    BancPatron b{{1280, 1600}};
    std::vector<std::string> vues;
    moteur::Abonnement abonnement;
};

// The register opens with a 5000 float, sells beer paid 1600 by mobile money, and is closed
// counting one 5000 note. The expected cash equals the counted cash, so the closing reads "Juste".
TEST_F(Controle, LaClotureDeLaCaisseSeVoitDansLesClotures) {
    appliquer("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 5000}});
    appliquer("commande.envoyer", {{"commande", "c-1"}, {"type", "comptoir"},
                                   {"lignes", Json::array({{{"id", "l-1"}, {"plat", "p-biere"}, {"quantite", 2}}})}});
    appliquer("paiement.enregistrer", {{"paiement", "pa-1"}, {"caisse", "k-1"}, {"commande", "c-1"},
                                       {"moyen", "mtn_momo"}, {"montant", 1600}, {"reference_sms", "ABC1234"}});
    appliquer("caisse.cloturer", {{"caisse", "k-1"}, {"comptage", {{"5000", 1}}}});
    b.monter(cree<PageClotures>());
    ASSERT_TRUE(voit("Awa"));
    EXPECT_TRUE(b.t.parTexte("Juste"));
    EXPECT_TRUE(b.t.parTexte("MTN MoMo"));
    EXPECT_TRUE(b.t.parTexte(format::montant(1600)));
    // 5000 appears three times: as float, expected and counted cash.
    EXPECT_EQ(compte(format::montant(5000)), 3u); // float, expected, counted
}

// Three scripted closings. The first is late, with a −500 gap, a mobile money line and an
// explanation with validator. The second has no gap and an empty explanation. The third has a +200
// gap and an explanation without validator.
TEST_F(Controle, CarteDeClotureEtJourChoisi) {
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/clotures",
        Script::json(200, Json::array({Json{{"membre", {{"nom_affiche", "Koffi"}}}, {"tardive", true}, {"ecart", -500},
                                            {"mobile_money", {{"wave", 700}}}, {"explication", "Monnaie rendue"},
                                            {"validateur", "Chantal"}},
                                       Json{{"membre", {{"nom_affiche", "Awa"}}}, {"explication", ""}, {"validateur", "X"}},
                                       Json{{"membre", {{"nom_affiche", "Sèna"}}}, {"ecart", 200},
                                            {"explication", "Erreur de rendu"}}})));
    b.monter(cree<PageClotures>());
    ASSERT_TRUE(voit("Koffi"));
    EXPECT_TRUE(b.t.parTexte("Comptage tardif"));
    EXPECT_TRUE(b.t.parTexte("Écart " + format::montant(-500)));
    EXPECT_TRUE(b.t.parTexte("wave"));
    EXPECT_TRUE(b.t.parTexte("« Monnaie rendue » · validé par Chantal"));
    EXPECT_TRUE(b.t.parTexte("« Erreur de rendu »"));
    // Only the closing without "ecart" reads "Juste". An empty explanation is not quoted, even
    // with a validator.
    EXPECT_EQ(compte("Juste"), 1u);
    EXPECT_FALSE(b.t.parTexte("«  » · validé par X"));
    // The late badge comes before the gap's.
    EXPECT_LT(b.t.rectDe(b.t.parTexte("Comptage tardif")).x, b.t.rectDe(b.t.parTexte("Écart " + format::montant(-500))).x);

    // Yesterday, then today again: today's read has no day in its query.
    b.t.taper(b.t.parCle("champ-journee"));
    b.t.pomper();
    b.t.taper(b.t.parCle("jour:2026-12-13"));
    ASSERT_TRUE(b.attendreQue([&] {
        return b.serveur.requetes("GET", "/v1/patron/etab-essai/clotures").back().chemin ==
               "/v1/patron/etab-essai/clotures?date_journee=2026-12-13";
    }));
    b.t.taper(b.t.parCle("champ-journee"));
    b.t.pomper();
    b.t.taper(b.t.parCle("jour:2026-12-14"));
    ASSERT_TRUE(b.attendreQue([&] {
        return b.serveur.requetes("GET", "/v1/patron/etab-essai/clotures").back().chemin == "/v1/patron/etab-essai/clotures";
    }));

    // An empty list gives the no-closing message for the chosen day.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/clotures", Script::json(200, Json::array()));
    b.t.taper(b.t.parCle("champ-journee"));
    b.t.pomper();
    b.t.taper(b.t.parCle("jour:2026-12-12"));
    ASSERT_TRUE(voit("Aucune clôture pour cette journée"));
}

// 25 register openings give 25 journal entries. The first page shows n° 25 but not n° 5, and
// offers "voir-plus".
TEST_F(Controle, LeJournalPagineEtSignaleUneRupture) {
    for (int i = 1; i <= 25; ++i)
        appliquer("caisse.ouvrir", {{"caisse", "k-" + std::to_string(i)}, {"type", "caisse"}, {"fond", i * 100}});
    b.monter(cree<PageJournal>());
    ASSERT_TRUE(voit("Chaîne intacte : aucune ligne n’a été modifiée ni retirée."));
    EXPECT_TRUE(b.t.parTexte("n° 25"));
    EXPECT_FALSE(b.t.parTexte("n° 5"));
    ASSERT_TRUE(b.t.parCle("voir-plus"));
    // The next page is asked with curseur=6 and brings n° 1. Being last, it offers no further
    // page.
    b.t.taper(b.t.parCle("voir-plus"));
    ASSERT_TRUE(voit("n° 1"));
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/journal").back().chemin,
              "/v1/patron/etab-essai/journal?curseur=6");
    EXPECT_FALSE(b.t.parCle("voir-plus")); // the last page has no next one
    // Both pages stay on screen without repeats: 25 labels in all.
    EXPECT_EQ(compte("Ouverture de caisse"), 25u);

    // An entry changed after the fact breaks the chain.
    b.serveur.lieu().etat()["journal"][3]["montant"] = 1;
    b.monter(cree<BoiteTaillee>(0.0, 0.0));
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/journal", 0}));
    b.monter(cree<PageJournal>());
    ASSERT_TRUE(voit("Rupture détectée dans le journal : contactez l’assistance Brasto."));
    EXPECT_TRUE(b.t.parCle("chaine:rompue"));
}

// A scripted page with no chain field. An unknown type is shown raw, an empty motif is dropped,
// and the assistance entry shows its team, validator and motif joined by " · ". 18:00Z is shown as
// 19:00 Benin time.
TEST_F(Controle, JournalEntreesEtEchecDUnePageSuivante) {
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/journal",
        Script::json(200, Json{{"resultats", Json::array({Json{{"rang", 3}, {"type", "type.nouveau"}, {"auteur", "Awa"},
                                                               {"motif", ""}, {"horodatage", "2026-12-14T18:00:00Z"}},
                                                          Json{{"rang", 2}, {"type", "zimo.assistance"}, {"auteur", "Awa"},
                                                               {"equipe_zimo", "Support Zimo"}, {"validateur", "Chantal"},
                                                               {"motif", "Panne"}, {"montant", 1500},
                                                               {"horodatage", "2026-12-14T18:00:00Z"}}})},
                               {"suivant", "https://lieu/v1/patron/etab-essai/journal?curseur=2"}}));
    b.monter(cree<PageJournal>());
    ASSERT_TRUE(voit("type.nouveau"));
    EXPECT_FALSE(b.t.parCle("chaine:intacte"));
    EXPECT_TRUE(b.t.parTexte("Awa"));
    EXPECT_TRUE(b.t.parTexte("Équipe Zimo"));
    EXPECT_TRUE(b.t.parTexte("Support Zimo · validé par Chantal · « Panne »"));
    EXPECT_TRUE(b.t.parTexte(format::montant(1500)));
    EXPECT_TRUE(b.t.parTexte("14 décembre 2026 19:00"));

    // Only the next journal read fails. Its message is announced, the button stays, and the shown
    // entry is not duplicated.
    b.serveur.enchainer("GET", "/v1/patron/etab-essai/journal",
                        {Script::erreur(500, "panne", "Journal indisponible.")});
    b.t.taper(b.t.parCle("voir-plus"));
    ASSERT_TRUE(b.attendreQue([&] { return !vues.empty() && vues.back() == "Journal indisponible."; }));
    b.t.pomper();
    ASSERT_TRUE(b.t.parCle("voir-plus"));
    EXPECT_EQ(compte("type.nouveau"), 1u);
}

// Another venue chosen while a further page loads: its answer is dropped and the pages start again.
TEST_F(Controle, LaSuiteDuJournalRepartDeZeroQuandLEtablissementChange) {
    for (int i = 1; i <= 25; ++i)
        appliquer("caisse.ouvrir", {{"caisse", "k-" + std::to_string(i)}, {"type", "caisse"}, {"fond", i * 100}});
    b.monter(cree<PageJournal>());
    ASSERT_TRUE(voit("n° 25"));
    // Holds back the next journal answer for 600 ms. The venue is switched away and back while it
    // is pending.
    b.serveur.enchainer("GET", "/v1/patron/etab-essai/journal", {Script{}.retarderTete(600ms)});
    b.t.taper(b.t.parCle("voir-plus"));
    b.conteneur->lancer(b.patron().choisirEtablissement("etab-boutique"));
    ASSERT_TRUE(b.attendreQue([&] { return b.ouvert().choisi == "etab-boutique"; }));
    b.conteneur->lancer(b.patron().choisirEtablissement("etab-essai"));
    ASSERT_TRUE(b.attendreQue([&] { return b.ouvert().choisi == "etab-essai"; }));
    // Once no request is in flight, the late answer must have been dropped: the journal is back at
    // its first page with "voir-plus".
    ASSERT_TRUE(b.attendreQue([&] { return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; }));
    ASSERT_TRUE(voit("n° 25"));
    EXPECT_FALSE(b.t.parTexte("n° 1"));
    EXPECT_TRUE(b.t.parCle("voir-plus"));
}

TEST_F(Controle, UnPointAVerifierEstTraiteAvecSonCommentaire) {
    Json& etat = b.serveur.lieu().etat();
    // Raises two points to check. The first has no message, and the page labels it from its
    // operation type. 18:30Z is shown as 19:30 Benin time.
    essai::lieu::leverPoint(etat, Json{{"type", "ligne.annuler"}, {"id", "op-1"}}, Json{{"resultat", "a_verifier"}},
                            "2026-12-14T18:30:00Z");
    essai::lieu::leverPoint(etat, Json{{"type", "pointage.corriger"}, {"id", "op-2"}},
                            Json{{"resultat", "a_verifier"}, {"message", "Départ corrigé après la clôture"}},
                            "2026-12-14T18:40:00Z");
    b.monter(cree<PageAVerifier>());
    ASSERT_TRUE(voit("Plat annulé après cuisine"));
    EXPECT_TRUE(b.t.parTexte("14 décembre 2026 à 19:30"));
    EXPECT_FALSE(b.t.parCle("deja-traites"));

    // A failure keeps the sheet and the comment.
    b.serveur.enchainer("POST", "/v1/patron/etab-essai/a-verifier/pv-1",
                        {Script::erreur(500, "panne", "Enregistrement impossible.")});
    b.t.taper(b.t.parCle("traiter:pv-1"));
    b.t.pomper();
    ASSERT_TRUE(b.t.parCle("commentaire"));
    // A blank comment is sent trimmed, as "". After the failure the sheet stays open with its save
    // button.
    b.t.entrerTexte(b.t.parCle("commentaire"), "   ");
    b.t.taper(b.t.parCle("enregistrer"));
    ASSERT_TRUE(b.attendreQue([&] { return !vues.empty() && vues.back() == "Enregistrement impossible."; }));
    EXPECT_EQ(b.serveur.requetes("POST", "/v1/patron/etab-essai/a-verifier/pv-1").back().json(),
              (Json{{"commentaire", ""}}));
    b.t.pomper();
    ASSERT_TRUE(b.t.parCle("enregistrer"));
    // On success the comment shows trimmed in quotes, "Point traité." is announced, the sheet
    // closes, and the point moves to the already-handled section.
    b.t.entrerTexte(b.t.parCle("commentaire"), "  Vu avec Koffi  ");
    b.t.taper(b.t.parCle("enregistrer"));
    ASSERT_TRUE(voit("« Vu avec Koffi »"));
    EXPECT_EQ(vues.back(), "Point traité.");
    EXPECT_FALSE(b.t.parCle("enregistrer"));
    EXPECT_TRUE(b.t.parCle("deja-traites"));
    EXPECT_TRUE(b.t.parTexte("Départ corrigé après la clôture"));
    EXPECT_FALSE(b.t.parTexte("Tout est en ordre"));
}

TEST_F(Controle, ToutEstEnOrdre) {
    // A null "traite_le" counts as pending, so the point gets its handle button. An empty comment
    // on a handled point shows no empty quotes.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/a-verifier",
                       Script::json(200, Json::array({Json{{"id", "p"}, {"resume", "Trop-perçu"}, {"traite_le", "2026-12-14T10:00:00Z"},
                                                           {"commentaire", ""}},
                                                      Json{{"id", "q"}, {"resume", "Caisse non comptée"}, {"traite_le", nullptr}}})));
    b.monter(cree<PageAVerifier>());
    ASSERT_TRUE(voit("Trop-perçu"));
    EXPECT_TRUE(b.t.parCle("traiter:q")); // null counts as pending
    EXPECT_FALSE(b.t.parTexte("«  »"));
    // An empty list shows "Tout est en ordre" and no already-handled section. Unmounting and
    // invalidating forces the new answer to be read.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/a-verifier", Script::json(200, Json::array()));
    b.monter(cree<BoiteTaillee>(0.0, 0.0));
    b.conteneur->invalider(lecturePatronProvider({"/patron/etab-essai/a-verifier", 0}));
    b.monter(cree<PageAVerifier>());
    ASSERT_TRUE(voit("Tout est en ordre"));
    EXPECT_FALSE(b.t.parCle("deja-traites"));
}

// A closed register and a raised point feed the three pages, saved as images at two sizes.
GALERIE_F(Controle, Galerie) {
    appliquer("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 5000}});
    appliquer("caisse.cloturer", {{"caisse", "k-1"}, {"comptage", {{"5000", 1}}}});
    essai::lieu::leverPoint(b.serveur.lieu().etat(), Json{{"type", "ligne.annuler"}}, Json::object(), "2026-12-14T18:30:00Z");
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1000}}, std::pair{"etroite", Taille{390, 1400}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageClotures>());
        ASSERT_TRUE(voit("Awa"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-clotures-" + nom + ".png");
        b.monter(cree<PageJournal>());
        ASSERT_TRUE(voit("Clôture de caisse"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-journal-" + nom + ".png");
        b.monter(cree<PageAVerifier>());
        ASSERT_TRUE(voit("Plat annulé après cuisine"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-a-verifier-" + nom + ".png");
    }
}

} // namespace
