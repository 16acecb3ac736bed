// The payment dialog against the demo venue: how much each mode charges, the means of payment and
// their conditions, tabs and their limit, the loyalty claim, and a payment that outlives the process.
#include "caisse_essai.h"

#include "ecrans/caisse/encaisser.h"
#include "noyau/format.h"
#include "serveur/certificats.h"

using namespace essai_caisse;

namespace {

Cible cibleSession(const std::string& session, int64_t reste, std::vector<Json> lignes = {}) {
    return Cible{.session = session, .libelle = "Table 3", .resteAPayer = reste, .lignes = std::move(lignes)};
}

std::shared_ptr<Ouverture<bool>> encaisser(Caisse& c, Cible cible) {
    return c.ouvrir<bool>([cible](Contexte& ctx) { return ouvrirEncaisser(ctx, "caisse-1", cible); });
}

// A bill of exactly 10 000 F: two grilled chickens (7 000 F) and six sodabi (3 000 F).
std::string dixMille(Caisse& c) {
    return c.session("s-dix", "t-9", {{"p-poulet", 2}, {"p-sodabi", 6}});
}

// A venue with loyalty, the cashier signed in on her open register.
void caisseAvecFidelite(Caisse& c) {
    c.serveur.configuration()["etablissement"]["fidelite"] = true;
    c.arreter();
    c.demarrer();
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
}

} // namespace

TEST(PartsEgales, LaPremierePartPrendLeReste) {
    const struct {
        int64_t total;
        int n;
        std::vector<int64_t> parts;
    } cas[] = {
        {10000, 3, {3340, 3330, 3330}}, {1000, 3, {340, 330, 330}}, {9999, 2, {5004, 4995}},
        {7, 2, {7, 0}},                 {6660, 2, {3330, 3330}},    {4321, 1, {4321}},
        // Far past 2^31 the amounts stay exact in 64 bits.
        {int64_t(1) << 40, 3, {366503875926, 366503875925, 366503875925}},
    };
    for (const auto& c : cas) EXPECT_EQ(partsEgales(c.total, c.n), c.parts) << c.total << " en " << c.n;
}

TEST(Encaisser, TroisPartsEgalesPuisFermeture) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    const std::string s = dixMille(c);
    auto o = encaisser(c, cibleSession(s, 10000));
    ASSERT_TRUE(c.affiche("Encaisser · Table 3"));
    EXPECT_TRUE(c.affiche("Reste à payer : " + format::montant(10000)));
    c.taper("Parts égales");
    c.taperCle("part-plus");
    EXPECT_TRUE(c.affiche("Part 1 sur 3"));
    EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(3340));

    const int64_t attendus[] = {3340, 3330, 3330};
    const int64_t restes[] = {6660, 3330};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(attendus[i]));
        c.taperCle("encaisser");
        ASSERT_TRUE(c.attendre([&] { return c.paiements().size() == size_t(i + 1); }));
        if (i < 2) {
            ASSERT_TRUE(c.attendre([&] { return c.affiche("Part " + std::to_string(i + 2) + " sur 3"); }));
            EXPECT_TRUE(c.affiche("Reste à payer : " + format::montant(restes[i])));
        }
        if (i == 1) {
            // The count never drops below the part being paid.
            c.taperCle("part-moins");
            EXPECT_TRUE(c.affiche("Part 3 sur 3"));
        }
    }
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur);
    const auto p = c.paiements();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[size_t(i)]["montant"], attendus[i]);
        EXPECT_EQ(p[size_t(i)]["mode_part"], "parts_egales");
        EXPECT_EQ(p[size_t(i)]["part_rang"], i + 1);
        EXPECT_EQ(p[size_t(i)]["part_total"], 3);
        EXPECT_EQ(p[size_t(i)]["montant_recu"], attendus[i]);
    }
    // One drawer kick per cash payment comes from the runner; the venue's session is closed.
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(), "Encaissé : " + format::montant(3330));
    EXPECT_TRUE(c.t.erreurs.empty());
}

// A part that leaves nothing to pay ends the dialog as a full payment, and a dialog closed by hand
// after a recorded part still answers that something was recorded.
TEST(Encaisser, PartQuiSoldeEtFermetureALaMain) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    // 7 F in two parts: the first part is the whole rest.
    c.serveur.lieu().etat()["carte"]["categories"][1]["plats"].push_back(
        {{"id", "p-bonbon"}, {"nom", "Bonbon"}, {"prix", 7}, {"epuise", false}});
    const std::string sept = c.session("s-sept", "t-1", {{"p-bonbon", 1}});
    auto o = encaisser(c, cibleSession(sept, 7));
    c.taper("Parts égales");
    EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(7));
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur);

    const std::string s = dixMille(c);
    o = encaisser(c, cibleSession(s, 10000));
    c.taper("Parts égales");
    c.taperCle("encaisser");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Part 2 sur 2"); }));
    EXPECT_TRUE(c.t.revenir());
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur);

    // Closed without recording anything: false.
    o = encaisser(c, cibleSession(s, 5000));
    EXPECT_TRUE(c.t.revenir());
    ASSERT_TRUE(c.finir(*o));
    EXPECT_FALSE(o->valeur);
}

TEST(Encaisser, MontantLibreEtUnSeulDialogue) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    const std::string s = dixMille(c);
    auto o = encaisser(c, cibleSession(s, 10000));
    // A second payment dialog does not stack on the first.
    auto deuxieme = encaisser(c, cibleSession(s, 10000));
    EXPECT_TRUE(deuxieme->fini);
    EXPECT_FALSE(deuxieme->valeur);
    EXPECT_EQ(c.t.routes().size(), 1u);

    c.taper("Montant libre");
    EXPECT_FALSE(c.actif("encaisser")); // nothing typed
    c.saisir("montant-libre", "10001");
    EXPECT_FALSE(c.actif("encaisser")); // above the rest
    c.saisir("montant-libre", "2500");
    ASSERT_TRUE(c.actif("encaisser"));
    // A double tap records once.
    Noeud* bouton = c.t.parCle(Cle("encaisser"));
    c.t.taper(bouton);
    c.t.taper(bouton);
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur);
    ASSERT_EQ(c.paiements().size(), 1u);
    EXPECT_EQ(c.paiements()[0]["montant"], 2500);
    EXPECT_EQ(c.paiements()[0]["mode_part"], "libre");
    EXPECT_EQ(c.operationsRecues().size(), 1u);
}

TEST(Encaisser, SesPlatsSansLignesNonPayables) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    const std::string s = dixMille(c);
    const std::vector<Json> lignes{
        {{"id", "s-dix-l1"}, {"quantite", 2}, {"nom_plat", "Poulet braisé"}, {"montant", 7000}, {"remise", 500}},
        {{"id", "s-dix-l2"}, {"quantite", 6}, {"nom_plat", "Sodabi"}, {"montant", 3000}},
        {{"id", "payee"}, {"quantite", 1}, {"nom_plat", "Payée"}, {"montant", 800}, {"payee", true}},
        {{"id", "offerte"}, {"quantite", 1}, {"nom_plat", "Offerte"}, {"montant", 600}, {"remise", 600}},
        {{"id", "annulee"}, {"quantite", 1}, {"nom_plat", "Annulée"}, {"montant", 600}, {"statut", "annulee"}},
        {{"id", "epuisee"}, {"quantite", 1}, {"nom_plat", "Épuisée"}, {"montant", 600}, {"statut", "epuisee"}},
        {{"id", "refusee"}, {"quantite", 1}, {"nom_plat", "Refusée"}, {"montant", 600}, {"statut", "refusee"}},
    };
    auto o = encaisser(c, cibleSession(s, 9500, lignes));
    c.taper("Ses plats");
    for (const char* id : {"payee", "offerte", "annulee", "epuisee", "refusee"})
        EXPECT_EQ(c.t.parCle(Cle(std::string("plat-") + id)), nullptr) << id;
    EXPECT_FALSE(c.actif("encaisser"));
    c.taperCle("plat-s-dix-l2");
    c.taperCle("plat-s-dix-l1");
    EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(9500));
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    ASSERT_EQ(c.paiements().size(), 1u);
    // In the bill's order, each at its net.
    EXPECT_EQ(c.paiements()[0]["lignes"],
              (Json::array({{{"ligne", "s-dix-l1"}, {"montant", 6500}}, {{"ligne", "s-dix-l2"}, {"montant", 3000}}})));

    // An order has no lines: no per-dish mode.
    o = encaisser(c, Cible{.commande = "c-1", .libelle = "comptoir", .resteAPayer = 1000});
    EXPECT_EQ(c.t.parTexte("Ses plats"), nullptr);
    c.t.revenir();
    ASSERT_TRUE(c.finir(*o));
}

// Lines whose nets add up past 2^63 are not chosen together: the tap says so and the amount stays.
TEST(Encaisser, SesPlatsQuiDepassent64BitsSEncaissentAPart) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    const std::string s = dixMille(c);
    const int64_t grand = int64_t(1) << 62;
    const std::vector<Json> lignes{
        {{"id", "l-or"}, {"quantite", 1}, {"nom_plat", "Plat en or"}, {"montant", grand}},
        {{"id", "l-argent"}, {"quantite", 1}, {"nom_plat", "Plat en argent"}, {"montant", grand}},
        {{"id", "l-poulet"}, {"quantite", 1}, {"nom_plat", "Poulet braisé"}, {"montant", 3500}},
    };
    auto o = encaisser(c, cibleSession(s, 10000, lignes));
    c.taper("Ses plats");
    c.taperCle("plat-l-or");
    EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(grand));
    EXPECT_FALSE(c.actif("encaisser")); // more than the bill
    c.taperCle("plat-l-argent");
    EXPECT_EQ(c.textesToasts(TypeAnnonce::erreur), std::vector<std::string>{"Montant trop grand : encaissez ce plat à part."});
    EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(grand));
    c.taperCle("plat-l-or");
    c.taperCle("plat-l-argent");
    c.taperCle("plat-l-poulet");
    EXPECT_EQ(c.libelle("encaisser"), "Encaisser " + format::montant(grand + 3500));
    c.t.revenir();
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(c.paiements().empty());
}

TEST(Encaisser, EspecesMonnaieEtMobileMoney) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    const std::string s = c.session("s-trois", "t-4", {{"p-poulet", 1}}); // 3 500 F
    auto o = encaisser(c, cibleSession(s, 3500));
    // Quick amounts: the exact amount, then only what covers it.
    EXPECT_TRUE(c.affiche("Compte juste"));
    EXPECT_EQ(c.t.parTexte(format::montant(2000)), nullptr);
    EXPECT_TRUE(c.affiche(format::montant(5000)));
    EXPECT_TRUE(c.affiche(format::montant(10000)));

    c.saisir("pourboire", "500");
    c.saisir("montant-recu", "3900");
    EXPECT_FALSE(c.actif("encaisser")); // less than the amount and the tip
    c.taper(format::montant(5000));
    ASSERT_TRUE(c.affiche("Monnaie à rendre : " + format::montant(1000)));
    EXPECT_TRUE(c.actif("encaisser"));

    // Mobile money: the reference, trimmed, needs 6 characters; what was typed for cash stays.
    c.taper("MTN MoMo");
    EXPECT_EQ(c.t.parCle(Cle("monnaie")), nullptr);
    c.saisir("reference-sms", "  AB123  ");
    EXPECT_FALSE(c.actif("encaisser"));
    c.saisir("reference-sms", "  AB1234 ");
    EXPECT_TRUE(c.actif("encaisser"));
    c.taper("Espèces");
    EXPECT_TRUE(c.affiche("Monnaie à rendre : " + format::montant(1000)));
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    ASSERT_EQ(c.paiements().size(), 1u);
    EXPECT_EQ(c.paiements()[0]["montant_recu"], 5000);
    EXPECT_EQ(c.paiements()[0]["pourboire"], 500);
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(),
              "Encaissé : " + format::montant(3500) + ". Monnaie à rendre : " + format::montant(1000));

    const std::string s2 = c.session("s-momo", "t-6", {{"p-biere", 2}});
    o = encaisser(c, cibleSession(s2, 1600));
    c.taper("Moov Money");
    c.saisir("reference-sms", " MM778899 ");
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    ASSERT_EQ(c.paiements().size(), 2u);
    EXPECT_EQ(c.paiements()[1]["reference_sms"], "MM778899");
    EXPECT_EQ(c.paiements()[1]["moyen"], "moov_money");
    EXPECT_FALSE(c.paiements()[1].contains("montant_recu"));
}

// A cashier putting a bill on a tab gives a manager's code as well as their own; over the limit the
// owner's approval is asked once more under a new payment id.
TEST(Encaisser, ArdoiseEtSonPlafond) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    c.serveur.lieu().etat()["ardoises"] = Json::array(
        {{{"id", "ar-1"}, {"nom", "Tonton Béni"}, {"solde", 18000}, {"plafond", 20000}, {"actif", true}},
         {{"id", "ar-2"}, {"nom", "Maman Pélagie"}, {"solde", 0}, {"plafond", 5000}, {"actif", false}}});
    const std::string s = c.session("s-tab", "t-4", {{"p-poulet", 1}}); // 3 500 F
    auto o = encaisser(c, cibleSession(s, 3500));
    c.saisir("pourboire", "300");
    c.taper("Ardoise");
    EXPECT_EQ(c.t.parCle(Cle("pourboire")), nullptr);
    EXPECT_EQ(c.libelle("encaisser"), "Mettre " + format::montant(3500) + " sur l’ardoise");
    EXPECT_FALSE(c.actif("encaisser"));
    ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("ardoise-ar-1")) != nullptr; }));
    EXPECT_TRUE(c.affiche("Accord du patron")); // 18 000 + 3 500 > 20 000
    // An inactive tab cannot be picked.
    c.taperCle("ardoise-ar-2");
    EXPECT_FALSE(c.actif("encaisser"));
    c.taperCle("ardoise-ar-1");
    ASSERT_TRUE(c.actif("encaisser"));
    c.taperCle("encaisser");
    ASSERT_TRUE(c.affiche("Mettre sur l’ardoise"));
    c.code("5173");
    c.taperCle("validateur-m-koffi");
    c.code("1357");
    // Refused over the limit, asked again for an approval, now the owner's.
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Plafond dépassé"); }));
    c.code("5173");
    c.taperCle("validateur-m-rose");
    c.code("3690");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur);
    const auto envoyees = c.operationsRecues();
    ASSERT_EQ(envoyees.size(), 2u);
    const Json premiere = envoyees[0].json()["operations"][0]["donnees"];
    const Json seconde = envoyees[1].json()["operations"][0]["donnees"];
    EXPECT_NE(premiere["paiement"], seconde["paiement"]);
    EXPECT_EQ(seconde["ardoise"], "ar-1");
    EXPECT_EQ(seconde["pourboire"], 0);
    ASSERT_EQ(c.paiements().size(), 1u);
    EXPECT_EQ(c.serveur.lieu().etat()["ardoises"][0]["solde"], 21500);
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(), format::montant(3500) + " sur l’ardoise de Tonton Béni");

    // A manager opens a new customer's tab with only their own code; the name goes trimmed.
    c.connecter("m-koffi", "1357");
    const std::string s2 = c.session("s-tab2", "t-7", {{"p-biere", 1}});
    c.ouvrirCaisse("m-koffi", "caisse-2");
    o = c.ouvrir<bool>([s2](Contexte& ctx) { return ouvrirEncaisser(ctx, "caisse-2", cibleSession(s2, 800)); });
    c.taper("Ardoise");
    c.saisir("recherche-ardoise", "  Sika ");
    c.taperCle("nouveau-client");
    EXPECT_EQ(c.t.texteDe(c.t.parCle(Cle("nom-client"))), "  Sika ");
    ASSERT_TRUE(c.actif("encaisser"));
    c.saisir("telephone-client", " 97 00 11 22 ");
    c.taperCle("encaisser");
    c.code("1357");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_EQ(c.t.parTexte("Il faut l’accord d’un gérant ou du patron :"), nullptr);
    ASSERT_EQ(c.paiements().size(), 2u);
    const Json nouvelle = c.paiements()[1]["nouvelle_ardoise"];
    EXPECT_EQ(nouvelle["nom"], "Sika");
    EXPECT_EQ(nouvelle["telephone"], "97 00 11 22");
}

TEST(Encaisser, PointsFideliteApresLeSolde) {
    Caisse c;
    caisseAvecFidelite(c);
    const std::string s = c.session("s-pts", "t-4", {{"p-biere", 1}});
    auto o = encaisser(c, cibleSession(s, 800));
    ASSERT_TRUE(c.affiche("Points Zimo Fidélité"));
    c.saisir("telephone-points", "97 00 11 2");
    EXPECT_EQ(c.t.parCle(Cle("accord-points")), nullptr); // 7 digits
    c.saisir("telephone-points", "+229 97 00 11 22");
    c.taperCle("accord-points");
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    ASSERT_TRUE(c.attendre([&] { return c.serveur.requetes("POST", "/v1/fidelite/achats").size() == 1; }));
    EXPECT_EQ(c.serveur.requetes("POST", "/v1/fidelite/achats")[0].json(),
              (Json{{"telephone", "+229 97 00 11 22"}, {"accord", true}, {"session", s}}));
    ASSERT_TRUE(c.attendre([&] { return !c.textesToasts(TypeAnnonce::succes).empty() &&
                                        c.textesToasts(TypeAnnonce::succes).back() == "Points Zimo Fidélité ajoutés."; }));

    // Without the consent nothing is sent and the cashier is told.
    const std::string s2 = c.session("s-pts2", "t-7", {{"p-biere", 1}});
    o = encaisser(c, cibleSession(s2, 800));
    c.saisir("telephone-points", "97001122");
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_EQ(c.textesToasts(TypeAnnonce::info).back(),
              "Points non ajoutés : l’accord du client n’est pas coché. Vous pouvez les ajouter dans « Réglées ».");
    EXPECT_EQ(c.serveur.requetes("POST", "/v1/fidelite/achats").size(), 1u);
}

// A payment kept on the device because its date is wrong keeps the customer's points with it, and the
// cashier is not told that they leave when the network returns: the network is there.
TEST(Encaisser, DateFaussePointsGardesSansPromettreLeReseau) {
    Caisse c;
    caisseAvecFidelite(c);
    const std::string s = c.session("s-date", "t-4", {{"p-biere", 1}});
    c.serveur.presenterCertificat(essai::Cote::Serveur, essai::certificats().serveurDeDemain);
    auto o = encaisser(c, cibleSession(s, 800));
    ASSERT_TRUE(c.affiche("Points Zimo Fidélité"));
    c.saisir("telephone-points", "97 00 11 22");
    c.taperCle("accord-points");
    c.taperCle("encaisser");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_TRUE(o->valeur); // kept on the device: recorded
    ASSERT_TRUE(c.attendre([&] {
        const auto infos = c.textesToasts(TypeAnnonce::info);
        return !infos.empty() && infos.back().starts_with("Points gardés");
    }));
    EXPECT_EQ(c.textesToasts(TypeAnnonce::info).back(),
              "Points gardés sur cet appareil : ils partiront avec le paiement quand sa date et son heure seront "
              "justes.");
    EXPECT_TRUE(c.serveur.requetes("POST", "/v1/fidelite/achats").empty());
}

// The application dies after the payment was kept on the device and before the venue answered it;
// once started again it sends it, and the venue holds exactly one payment.
TEST(Encaisser, UnPaiementSurvitALArretDeLAppli) {
    for (const bool reponsePerdue : {true, false}) {
        SCOPED_TRACE(reponsePerdue ? "appliqué, réponse perdue" : "jamais arrivé");
        Caisse c;
        c.connecter("m-ines", "5173");
        c.ouvrirCaisse();
        const std::string s = c.session("s-arret", "t-4", {{"p-poulet", 1}});
        if (reponsePerdue)
            c.serveur.scripter("POST", "/v1/operations", essai::Script::avecPanne(essai::Panne::CouperAvantTete).seulement(1));
        else
            c.serveur.scripter("POST", "/v1/operations", essai::Script::erreur(503, "indisponible", "Indisponible.").seulement(1));
        auto o = encaisser(c, cibleSession(s, 3500));
        c.taperCle("encaisser");
        ASSERT_TRUE(c.finir(*o));
        EXPECT_TRUE(o->valeur); // kept on the device: recorded
        EXPECT_EQ(c.paiements().size(), reponsePerdue ? 1u : 0u);

        c.arreter();
        c.demarrer();
        c.connecter("m-ines", "5173");
        ASSERT_TRUE(c.attendre([&] {
            c.t.avancer(std::chrono::seconds(6));
            return c.serveur.operationsAppliquees().size() >= 1 && c.operationsRecues().size() >= 2;
        }));
        ASSERT_EQ(c.paiements().size(), 1u);
        EXPECT_EQ(c.paiements()[0]["montant"], 3500);
    }
}
