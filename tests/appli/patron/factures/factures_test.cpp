// Normalized invoices and the e-MECeF settings against the demo venue: the filter, the PDF under a
// clean name, a retry read again 1.5 s later, a credit note, and the settings' save and test with
// the tokens kept out of everything but their hidden fields.
#include "commun/parcours.h"
#include "../page_essai.h"

#include "noyau/format.h"
#include "patron/factures/page_factures.h"
#include "patron/factures/reglage_emecef.h"
#include "patron/kit/elements.h"
#include "ui/bouton.h"

#include "moteur/saisie/controleur.h"

#include <QDir>
#include <QFile>

using namespace essai_patron;
using namespace moteur;
using essai::Script;

namespace {

TEST(Factures, CheminsNomsEtTriangle) {
    EXPECT_EQ(factures::cheminListe("etab-essai", ""), "/patron/etab-essai/factures-normalisees");
    EXPECT_EQ(factures::cheminListe("etab-essai", "echec"), "/patron/etab-essai/factures-normalisees?statut=echec");
    EXPECT_EQ(factures::nomPdf("FV-2026-0041"), "facture-FV-2026-0041.pdf");
    for (const char* numero : {"../../etc/x", "FV/2026\\12", ".."}) {
        const std::string nom = factures::nomPdf(numero);
        EXPECT_EQ(nom.find('/'), std::string::npos) << numero;
        EXPECT_EQ(nom.find('\\'), std::string::npos) << numero;
        EXPECT_EQ(nom.find(".."), std::string::npos) << numero;
    }
    const PointsTriangle ferme = pointsTriangle(false, 21), ouvert = pointsTriangle(true, 21);
    EXPECT_DOUBLE_EQ(ferme.x[1], 8.6);
    EXPECT_DOUBLE_EQ(ferme.y[0], 11 - 4.2);
    EXPECT_DOUBLE_EQ(ferme.y[2], 11 + 4.2);
    EXPECT_DOUBLE_EQ(ouvert.x[2], 4.6);
    EXPECT_DOUBLE_EQ(ouvert.y[0], 11 - 3.2);
    EXPECT_DOUBLE_EQ(ouvert.y[2], 15);
}

class PageDesFactures : public PageEssai {
protected:
    PageDesFactures() : PageEssai({1280, 2200}) {}
    size_t lectures(const std::string& chemin) { return b.serveur.requetes("GET", chemin).size(); }
    // Besides the seed's (a confirmed invoice with its credit note, a refused one): a confirmed
    // invoice and one waiting to be sent that the venue's tax service would not send on its own.
    void ajouterFactures() {
        Json& f = b.serveur.lieu().etat()["factures"];
        f.push_back({{"id", "fn-t1"}, {"type", "FV"}, {"numero", "FV-00041"}, {"statut", "confirmee"},
                     {"statut_libelle", "Confirmée"}, {"mode", "test"}, {"reference", "Table 4"},
                     {"cree_le", "2026-12-14T20:10:00Z"}, {"operateur", "Awa"},
                     {"client", {{"nom", "SARL Bénin Transit"}, {"ifu", "3201900123456"}}},
                     {"code_mecef", "TEST-7QX2-K4ZP-LM8A"}, {"total", 18500}});
        f.push_back({{"id", "fn-t2"}, {"type", "FV"}, {"numero", "FV-00042"}, {"statut", "a_envoyer"},
                     {"statut_libelle", "En attente d’envoi"}, {"reference", "Table 2"},
                     {"cree_le", "2026-12-14T20:10:00Z"}, {"essai_le", "2099-01-01T00:00:00Z"}, {"operateur", "Awa"},
                     {"client", {{"ifu", "3201900000001"}}}, {"total", 4500}});
    }

};

TEST_F(PageDesFactures, FiltresTicketReessaiEtAvoir) {
    ajouterFactures();
    b.monter(cree<PageFactures>());
    ASSERT_TRUE(voit("FV-00041"));
    // Confirmed: "Ticket" and "Avoir"; waiting: "Réessayer"; refused: nothing, its error in red.
    EXPECT_TRUE(b.t.parCle("ticket:fn-t1"));
    EXPECT_TRUE(b.t.parCle("avoir:fn-t1"));
    EXPECT_TRUE(b.t.parCle("reessayer:fn-t2"));
    EXPECT_FALSE(b.t.parCle("ticket:fn-graine-3"));
    EXPECT_FALSE(b.t.parCle("reessayer:fn-graine-3"));
    EXPECT_TRUE(b.t.parTexte("IFU du client inconnu de la DGI."));
    EXPECT_TRUE(b.t.parTexte("Code MECeF/DGI TEST-7QX2-K4ZP-LM8A"));
    EXPECT_TRUE(b.t.parTexte("Table 2 · il y a " + format::depuis("2026-12-14T20:10:00Z") + " · Awa (IFU 3201900000001)"));
    // The seed's cancelled invoice and its credit note: "Ticket" only.
    EXPECT_TRUE(b.t.parTexte("Annulée par l’avoir FA-00001"));
    EXPECT_TRUE(b.t.parCle("ticket:fn-graine-1"));
    EXPECT_FALSE(b.t.parCle("avoir:fn-graine-1"));
    EXPECT_TRUE(b.t.parCle("ticket:fn-graine-2"));
    EXPECT_FALSE(b.t.parCle("avoir:fn-graine-2"));
    EXPECT_TRUE(b.t.parTexte(" · avoir de FV-00001"));

    taper("filtre");
    taper("option:echec");
    ASSERT_TRUE(b.attendreQue([&] { return lectures("/v1/patron/etab-essai/factures-normalisees") >= 2; }));
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/factures-normalisees").back().chemin,
              "/v1/patron/etab-essai/factures-normalisees?statut=echec");
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return !b.t.parCle("facture:fn-t1") && b.t.parCle("facture:fn-graine-3");
    }));
    taper("filtre");
    taper("option:");
    ASSERT_TRUE(voit("FV-00041"));

    // The PDF lands in the temporary folder under its name.
    presser("ticket:fn-t1");
    ASSERT_TRUE(b.attendreQue([&] { return !b.plateforme.partage->partages.empty(); }));
    EXPECT_TRUE(b.plateforme.partage->partages.back().chemin.endsWith("/facture-FV-00041.pdf"));
    {
        // A page a PDF reader opens: the invoice, its customer and its certification.
        QFile pdf(b.plateforme.partage->partages.back().chemin);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray octets = pdf.readAll();
        EXPECT_TRUE(octets.startsWith("%PDF-1.4"));
        EXPECT_TRUE(octets.contains("xref") && octets.trimmed().endsWith("%%EOF"));
        for (const char* t : {"FACTURE NORMALIS\xC9" "E FV-00041", "Client : SARL B\xE9nin Transit",
                              "Code MECeF/DGI : TEST-7QX2-K4ZP-LM8A"})
            EXPECT_TRUE(octets.contains(t)) << t;
    }

    // A retry is read again 1.5 s later, not at the next 20 s.
    const size_t avant = lectures("/v1/patron/etab-essai/factures-normalisees");
    presser("reessayer:fn-t2");
    ASSERT_TRUE(toast("Nouvel envoi à la DGI demandé."));
    b.t.avancer(std::chrono::milliseconds(1400));
    b.t.pomper();
    patienter(20);
    EXPECT_EQ(lectures("/v1/patron/etab-essai/factures-normalisees"), avant);
    b.t.avancer(std::chrono::milliseconds(150));
    ASSERT_TRUE(b.attendreQue([&] { return lectures("/v1/patron/etab-essai/factures-normalisees") > avant; },
                              std::chrono::milliseconds(1)));
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("ticket:fn-t2") != nullptr;
    }));

    // The credit note: a motif of spaces keeps the button off; the motif goes trimmed.
    presser("avoir:fn-t1");
    ASSERT_TRUE(voit("Annuler FV-00041"));
    EXPECT_FALSE(actif("avoir:emettre"));
    saisir("avoir:motif", "   ");
    EXPECT_FALSE(actif("avoir:emettre"));
    saisir("avoir:motif", "  Erreur de client  ");
    presser("avoir:emettre");
    ASSERT_TRUE(toast("Avoir FA-00002 demandé."));
    EXPECT_EQ(b.serveur.requetes("POST", "/v1/patron/etab-essai/factures-normalisees/fn-t1/avoir").back().json(),
              (Json{{"motif", "Erreur de client"}}));
    ASSERT_TRUE(voit("Annulée par l’avoir FA-00002"));
    EXPECT_FALSE(b.t.parCle("avoir:fn-t1"));
}

// On a wide page an invoice's state, amount and buttons stand at the far end of its first line; on
// a narrow one they go under its number and detail.
TEST_F(PageDesFactures, EtatEtBoutonsAuBoutDeLaLigneQuandIlsTiennent) {
    ajouterFactures();
    b.monter(cree<PageFactures>());
    ASSERT_TRUE(voit("FV-00041"));
    const Rect code = b.t.rectDe(b.t.parTexte("Code MECeF/DGI TEST-7QX2-K4ZP-LM8A"));
    const Rect ticket = b.t.rectDe(b.t.parCle("ticket:fn-t1"));
    const Rect avoir = b.t.rectDe(b.t.parCle("avoir:fn-t1"));
    EXPECT_LT(ticket.haut(), code.bas());
    EXPECT_GT(ticket.gauche(), code.droite());
    EXPECT_NEAR(avoir.droite(), 1280, 80); // at the far end, inside the card's padding

    b.t.definirGeometrie({390, 2600}, 1);
    b.t.pomper();
    const Rect ticketEtroit = b.t.rectDe(b.t.parCle("ticket:fn-t1"));
    EXPECT_GT(ticketEtroit.haut(), b.t.rectDe(b.t.parTexte("Code MECeF/DGI TEST-7QX2-K4ZP-LM8A")).bas());
}

// While the DGI refuses the venue's token, a sending fails and the invoice keeps waiting with the
// error; once the token is fixed, "Réessayer" sends it.
TEST_F(PageDesFactures, EnvoiRefusePuisReessayeApresCorrectionDuJeton) {
    ajouterFactures();
    // (The state is indexed anew each time: the venue may add top-level keys, which moves the others.)
    const auto jeton = [&](const char* j) { b.serveur.lieu().etat()["emecef"]["jeton_test"] = j; };
    jeton("ko-refuse-1234");
    b.monter(cree<PageFactures>());
    ASSERT_TRUE(voit("FV-00042"));
    const char* const refus = "La DGI refuse le jeton e-MECeF : vérifiez le réglage dans l’espace patron.";
    presser("reessayer:fn-t2");
    ASSERT_TRUE(toast("Nouvel envoi à la DGI demandé."));
    b.t.avancer(std::chrono::milliseconds(1500));
    ASSERT_TRUE(voit(refus));
    EXPECT_TRUE(b.t.parCle("reessayer:fn-t2"));
    EXPECT_FALSE(b.t.parCle("ticket:fn-t2"));

    jeton("jeton-accepte-5678");
    vues.clear();
    presser("reessayer:fn-t2");
    ASSERT_TRUE(toast("Nouvel envoi à la DGI demandé."));
    b.t.avancer(std::chrono::milliseconds(1500));
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("ticket:fn-t2") != nullptr;
    }));
    EXPECT_FALSE(b.t.parTexte(refus));
}

TEST_F(PageDesFactures, ReglageEnregistreTesteEtJetons) {
    b.serveur.lieu().etat()["configuration"]["etablissement"]["facture_normalisee"] = false;
    b.monter(cree<PageFactures>());
    ASSERT_TRUE(voit("Réglage e-MECeF"));
    EXPECT_TRUE(b.t.parTexte("Pour activer, il manque : l’IFU, le régime fiscal, le jeton e-MECeF."));
    EXPECT_FALSE(b.t.parCle("emecef:jeton-production"));
    EXPECT_FALSE(actif("emecef:tester")); // no token stored yet
    saisir("emecef:ifu", "32019001234567890");
    EXPECT_EQ(b.t.texteDe(b.t.parCle("emecef:ifu")), "3201900123456");
    saisir("emecef:jeton-test", "  jeton-secret-9876  ");
    EXPECT_FALSE(actif("emecef:tester")); // typed, not saved
    taper("emecef:regime");
    taper("option:tps");

    // A refusal keeps the tokens typed.
    b.serveur.scripter("PATCH", "/v1/patron/etab-essai/facture-normalisee", Script::erreur(500, "panne", "Panne.").seulement(1));
    presser("emecef:enregistrer");
    ASSERT_TRUE(toast("Panne."));
    b.t.pomper();
    EXPECT_EQ(b.t.valeurDe(b.t.parCle("emecef:jeton-test")).texte.toStdString(), "  jeton-secret-9876  ");

    vues.clear();
    presser("emecef:enregistrer");
    ASSERT_TRUE(toast("Réglage enregistré.")) << (vues.empty() ? "" : vues.back());
    const Json corps = b.serveur.requetes("PATCH", "/v1/patron/etab-essai/facture-normalisee").back().json();
    EXPECT_EQ(corps, (Json{{"rccm", ""}, {"adresse", ""}, {"telephone", ""}, {"mode", "test"}, {"ifu", "3201900123456"},
                           {"regime_fiscal", "tps"}, {"jeton_test", "jeton-secret-9876"}}));
    b.t.pomper();
    // Emptied after the save; only the server's short end shows, and nothing on screen holds the token.
    EXPECT_EQ(b.t.valeurDe(b.t.parCle("emecef:jeton-test")).texte.toStdString(), "");
    EXPECT_TRUE(b.t.parTexte("Enregistré (…9876)"));
    EXPECT_FALSE(b.t.trouver([](Noeud& n) {
        const auto t = n.element().texteAffiche();
        return t && t->find("jeton-secret") != std::string::npos;
    }));
    EXPECT_EQ(b.serveur.lieu().etat()["emecef"]["jeton_test"], "jeton-secret-9876"); // kept by the server only

    // The test answers with the settings it used.
    presser("emecef:tester");
    ASSERT_TRUE(toast("Connexion à la DGI réussie."));
    ASSERT_TRUE(voit("Dernier test à l’instant : connexion réussie · machine EM01000123 · jeton valable jusqu’au 2027-06-30"));

    // The switch sends the form with it; the server may warn.
    b.t.taper(b.t.parTexte("Proposer la facture normalisée en caisse"));
    ASSERT_TRUE(toast("Facture normalisée active : le bouton apparaît en caisse."));
    EXPECT_EQ(b.serveur.requetes("PATCH", "/v1/patron/etab-essai/facture-normalisee").back().json()["actif"], true);
    ASSERT_TRUE(voit("Active · mode test (spécimens)"));
    // The register reads the same switch.
    EXPECT_EQ(b.serveur.lieu().etat()["configuration"]["etablissement"]["facture_normalisee"], true);

    // A refused token and an answer that is not settings.
    b.serveur.lieu().etat()["emecef"]["jeton_test"] = "ko-1234";
    presser("emecef:tester");
    ASSERT_TRUE(toast("La DGI refuse ce jeton : vérifiez-le sur la plateforme e-MECeF."));
    ASSERT_TRUE(voit("Enregistré (…1234)"));
    b.serveur.scripter("PATCH", "/v1/patron/etab-essai/facture-normalisee", Script::json(200, Json::array()));
    vues.clear();
    b.t.taper(b.t.parTexte("Proposer la facture normalisée en caisse"));
    ASSERT_TRUE(toast("Réglage enregistré."));
    b.t.pomper();
    EXPECT_TRUE(b.t.parTexte("Enregistré (…1234)")); // still the settings shown

    // The tax groups open and close.
    taper("emecef:groupes");
    EXPECT_TRUE(b.t.parTexte("• E : régime TPS"));
    taper("emecef:groupes");
    EXPECT_FALSE(b.t.parTexte("• E : régime TPS"));
}

GALERIE_F(PageDesFactures, Galerie) {
    ajouterFactures();
    b.serveur.lieu().etat()["configuration"]["etablissement"]["facture_normalisee"] = true;
    b.serveur.lieu().etat()["emecef"] = Json{{"mode", "test"},  {"ifu", "3201900123456"},
                                             {"regime_fiscal", "reel"}, {"rccm", ""}, {"adresse", "Cadjèhoun, Cotonou"},
                                             {"telephone", ""},    {"jeton_test", "abcd1234"}};
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1700}}, std::pair{"etroite", Taille{390, 2600}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageFactures>());
        ASSERT_TRUE(voit("FV-00041"));
        ASSERT_TRUE(voit("Réglage e-MECeF"));
        taper("emecef:groupes");
        b.t.enregistrerPng(dossierGalerie() + "/patron-factures-" + nom + ".png");
        presser("avoir:fn-t1");
        ASSERT_TRUE(voit("Annuler FV-00041"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-facture-avoir-" + nom + ".png");
        b.t.revenir();
        b.monter(cree<BoiteTaillee>(0.0, 0.0));
    }
}

} // namespace
