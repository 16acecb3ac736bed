// Loyalty at the register against the demo venue: rewards found by phone number and used on the
// bill (a discount, or a dish to offer), a use cancelled when its discount does not go through —
// also once the block is gone —, answers for a number no longer typed, and the points of a paid bill.
#include "caisse_essai.h"

#include "ecrans/caisse/fidelite.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/messages_refus.h"
#include "ui/bouton.h"

using namespace essai_caisse;

namespace {

// Path of the rewards read; the GET carries the phone number as a query value.
const std::string cheminRecompenses = "/v1/fidelite/recompenses";
// Path of the uses. A POST on exactly this path records a use, and a POST under it, such as
// "/u-1/annulation", cancels one.
const std::string cheminUtilisations = "/v1/fidelite/utilisations";

// Test fixture. Each test runs as member "m-ines" with code 5173, on a register already opened by
// the constructor.
struct Fidelite : Caisse {
    Fidelite() {
        connecter("m-ines", "5173");
        ouvrirCaisse();
    }
    // Replaces the screen with the reward block for `session` and the amount still due `reste`,
    // under the fixed key "bloc", then pumps once so the first frame is built.
    void monterBloc(std::optional<std::string> session, int64_t reste, std::string commande = {}) {
        t.monter(cree<PorteeEtat>(*conteneur,
                                  cree<Navigateur>(cree<RecompenseFidelite>(session, commande, reste, Cle("bloc")))));
        t.pomper();
    }
    void monterPoints(Json addition) {
        // The key is the bill's session, else its order, else empty. Mounting the same bill again
        // therefore reuses the same key, which LesPointsSuiventLaLectureDeLAddition relies on.
        const std::string cle = addition.value("session", addition.value("commande", ""));
        t.monter(cree<PorteeEtat>(*conteneur, cree<Navigateur>(cree<PointsFidelite>(std::move(addition), Cle(cle)))));
        t.pomper();
    }
    void demonter() {
        // Mounts an empty element in place of the block, so the block is gone while its requests
        // may still be in flight.
        t.monter(cree<PorteeEtat>(*conteneur, cree<Navigateur>(cree<moteur::Vide>())));
        t.pomper();
    }
    // Opens the block and reads the rewards of `telephone`.
    void voir(const std::string& telephone) {
        // The opening button exists only while the block is closed. A second call on an open block
        // skips it and retypes the number.
        if (t.parCle(Cle("ouvrir-recompense"))) taperCle("ouvrir-recompense");
        saisir("telephone-recompense", telephone);
        taperCle("voir-recompenses");
    }
    // Collects only cancellations. `rfind(prefix, 0) == 0` is a prefix test on the path without
    // its query, and the trailing "/" leaves out the POST that records a use.
    std::vector<essai::RequeteHttp> annulations() {
        std::vector<essai::RequeteHttp> v;
        for (const auto& r : serveur.requetes())
            if (r.methode == "POST" && r.cheminSeul().rfind(cheminUtilisations + "/", 0) == 0) v.push_back(r);
        return v;
    }
    // Uses as the demo venue holds them, in the order they were recorded.
    const Json& utilisations() { return serveur.lieu().etat()["fidelite_utilisations"]; }
    // Returns -1 when no loyalty client has this number, so a missing client never reads as a zero
    // balance.
    long long solde(const std::string& telephone) {
        for (const Json& c : serveur.lieu().etat()["fidelite_clients"])
            if (c["telephone"] == telephone) return c["solde"].get<long long>();
        return -1;
    }
    // Gathers the `donnees` of every "ligne.remise" operation across all operation batches the
    // server received, in arrival order.
    std::vector<Json> remises() {
        std::vector<Json> v;
        for (const auto& r : operationsRecues()) {
            const Json corps = r.json();
            for (const Json& op : corps["operations"])
                if (op["type"] == "ligne.remise") v.push_back(op["donnees"]);
        }
        return v;
    }
    // True once a toast of `type` shows exactly `texte`. It waits rather than checks once, because
    // toasts follow network answers.
    bool annonce(TypeAnnonce type, const std::string& texte) {
        return attendre([&] {
            const auto v = textesToasts(type);
            return std::find(v.begin(), v.end(), texte) != v.end();
        });
    }
};

// Phone number of the demo client with 420 points and four rewards.
const std::string adjoa = "+22997000011";
// Info toast expected whenever a use is cancelled after its discount failed.
const char* const abandon = "Remise abandonnée : la récompense reste disponible pour le client.";

} // namespace

// Each case maps a reward and a bill total to the discount expected. A fixed amount is cut to the
// total (2 000 on 1 500 gives 1 500). A capped percentage becomes an amount, min(total × rate /
// 100, ceiling), truncated: 10 % of 4 999 gives 499. Without a ceiling it stays a percentage. 50 %
// of INT64_MAX must give INT64_MAX / 2 without overflow. A float 1500.0 counts as 1 500. A missing
// value, a zero rate, a dish, or a non-object give no discount.
TEST(Fidelite, RemiseDeRecompenseEnFrancsEntiers) {
    const struct {
        Json recompense;
        int64_t total;
        std::optional<RemiseRecompense> attendue;
    } cas[] = {
        {{{"type", "remise_montant"}, {"valeur", 2000}}, 1500, RemiseRecompense{"montant", 1500}},
        {{{"type", "remise_montant"}, {"valeur", 1000}}, 15000, RemiseRecompense{"montant", 1000}},
        {{{"type", "remise_pourcentage"}, {"valeur", 10}, {"plafond", 1000}}, 15000, RemiseRecompense{"montant", 1000}},
        {{{"type", "remise_pourcentage"}, {"valeur", 10}, {"plafond", 1000}}, 4999, RemiseRecompense{"montant", 499}},
        {{{"type", "remise_pourcentage"}, {"valeur", 29}, {"plafond", 5000}}, 100, RemiseRecompense{"montant", 29}},
        {{{"type", "remise_pourcentage"}, {"valeur", 10}}, 15000, RemiseRecompense{"pourcentage", 10}},
        {{{"type", "remise_pourcentage"}, {"valeur", 50}, {"plafond", INT64_MAX}}, INT64_MAX,
         RemiseRecompense{"montant", INT64_MAX / 2}},
        {{{"type", "remise_montant"}, {"valeur", 1500.0}}, 9000, RemiseRecompense{"montant", 1500}},
        {{{"type", "remise_montant"}}, 9000, std::nullopt},
        {{{"type", "remise_pourcentage"}, {"valeur", 0}, {"plafond", 1000}}, 9000, std::nullopt},
        {{{"type", "plat_offert"}, {"valeur", 1}}, 9000, std::nullopt},
        {Json::array(), 9000, std::nullopt},
    };
    for (const auto& k : cas) {
        // Labels a failing case with the reward's JSON and the total.
        SCOPED_TRACE(k.recompense.dump() + " sur " + std::to_string(k.total));
        EXPECT_EQ(remiseDeRecompense(k.recompense, k.total), k.attendue);
    }
}

TEST(Fidelite, LibelleDeLaReclamationEtChiffres) {
    // "a_envoyer" reads as pending. "envoye" with null points gives a generic line, and with
    // points it gives a signed count with a decimal comma (12.5 → "+12,5").
    EXPECT_EQ(fidelite::libelleEtat(Json{{"statut", "a_envoyer"}, {"telephone", "97000011"}}),
              "En attente d’envoi pour 97000011");
    EXPECT_EQ(fidelite::libelleEtat(Json{{"statut", "envoye"}, {"points", nullptr}, {"telephone", "97000011"}}),
              "Points ajoutés au client 97000011");
    EXPECT_EQ(fidelite::libelleEtat(Json{{"statut", "envoye"}, {"points", 12.5}, {"telephone", "97000011"}}),
              "Client 97000011 : +12,5 points");
    EXPECT_EQ(fidelite::libelleEtat(Json{{"statut", "envoye"}, {"points", 3}, {"telephone", "97"}}), "Client 97 : +3 points");
    // Counts digits only: "+229 97-00 00 1" has 3 + 2 + 2 + 2 + 1 = 10.
    EXPECT_EQ(fidelite::chiffres("+229 97-00 00 1"), 10);
    EXPECT_EQ(fidelite::chiffres("97 00 00 1"), 7);
}

TEST(Fidelite, RecompensesTrouveesPuisRemiseEtPlatOfferts) {
    Fidelite c;
    // Four chicken dishes make the 14 000 F bill, which is also the amount due given to the block.
    const std::string s = c.session("s-fid", "t-9", {{"p-poulet", 4}}); // 14 000 F
    c.monterBloc(s, 14000);
    ASSERT_TRUE(c.affiche("Récompense Zimo Fidélité"));
    c.taperCle("ouvrir-recompense");
    c.saisir("telephone-recompense", "97 00 00 1");
    // Seven digits keep the button disabled, and the eleven of the full number enable it.
    EXPECT_FALSE(c.actif("voir-recompenses"));
    c.saisir("telephone-recompense", "+229 97 00 00 11");
    ASSERT_TRUE(c.actif("voir-recompenses"));
    c.taperCle("voir-recompenses");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Le client a 420 points chez vous"); }));
    // The number goes as one query value, "+" and spaces encoded.
    const auto lus = c.serveur.requetes("GET", cheminRecompenses);
    ASSERT_EQ(lus.size(), 1u);
    EXPECT_NE(lus[0].chemin.find("telephone=%2B229%2097%2000%2000%2011"), std::string::npos) << lus[0].chemin;
    // Four rewards, three shown.
    EXPECT_TRUE(c.affiche("1 000 F offerts sur l’addition"));
    EXPECT_TRUE(c.affiche("Un sodabi offert"));
    EXPECT_FALSE(c.affiche("−15 % sur l’addition"));

    // A discount: the use, then "ligne.remise" with the member's code only.
    c.taperCle("utiliser:rc-10");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense Zimo Fidélité"); }));
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense « −10 % sur l’addition (jusqu’à 2 000 F) » utilisée."); }));
    EXPECT_TRUE(c.affiche("−15 % sur l’addition")); // the fourth takes the place of the used one
    EXPECT_EQ(c.t.parCle(Cle("utiliser:rc-10")), nullptr);
    ASSERT_EQ(c.utilisations().size(), 1u);
    const Json u = c.utilisations()[0];
    const auto remises = c.remises();
    ASSERT_EQ(remises.size(), 1u);
    std::vector<std::string> cles;
    for (const auto& [k, v] : remises[0].items()) cles.push_back(k);
    // The discount carries exactly these keys in this order, so nothing names a manager or another
    // member.
    EXPECT_EQ(cles, (std::vector<std::string>{"remise", "session", "type", "valeur", "motif", "recompense_fidelite"}));
    EXPECT_EQ(remises[0]["type"], "montant");
    EXPECT_EQ(remises[0]["valeur"], 1400); // 10 % of 14 000, under the 2 000 ceiling
    EXPECT_EQ(remises[0]["motif"], "Récompense Zimo Fidélité : −10 % sur l’addition (jusqu’à 2 000 F)");
    EXPECT_EQ(remises[0]["recompense_fidelite"], u["id"]);
    EXPECT_EQ(u["session"], s);
    EXPECT_EQ(u["statut"], "utilisee");
    EXPECT_TRUE(c.annonce(TypeAnnonce::succes, "Récompense appliquée"));
    // The use takes 150 points from the client's 420.
    EXPECT_EQ(c.solde(adjoa), 420 - 150);

    // A dish: recorded, the cashier offers it by hand, no discount.
    c.taperCle("utiliser:rc-sodabi");
    EXPECT_TRUE(c.annonce(TypeAnnonce::succes,
                          "Récompense notée. Offrez « Un sodabi offert » avec « Offrir » sur la ligne du plat."));
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense « Un sodabi offert » utilisée."); }));
    EXPECT_EQ(c.remises().size(), 1u);
    EXPECT_EQ(c.utilisations().size(), 2u);
    EXPECT_TRUE(c.annulations().empty());

    // Typing another number forgets the answer and the used reward.
    c.saisir("telephone-recompense", "96000022");
    EXPECT_FALSE(c.affiche("Récompense « Un sodabi offert » utilisée."));
    EXPECT_FALSE(c.affiche("Le client a 120 points chez vous"));
}

// Where discounts of members who are not managers go to the owner (as in the demo), a reward's
// discount is the cashier's own: it is applied, not abandoned.
TEST(Fidelite, RemiseDUneRecompenseNAttendPasLePatron) {
    Fidelite c;
    // Discounts of members who are not managers would otherwise wait for the owner's approval. The
    // test checks that no validation is created and that the lines carry 1 000 F of discount.
    c.serveur.validerADistance(true);
    const std::string s = c.session("s-fid", "t-9", {{"p-poulet", 4}}); // 14 000 F
    c.monterBloc(s, 14000);
    c.voir(adjoa);
    ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("utiliser:rc-1000")) != nullptr; }));
    c.taperCle("utiliser:rc-1000");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense Zimo Fidélité"); }));
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense « 1 000 F offerts sur l’addition » utilisée."); }));
    EXPECT_TRUE(c.annonce(TypeAnnonce::succes, "Récompense appliquée"));
    EXPECT_TRUE(c.annulations().empty());
    EXPECT_EQ(c.serveur.lieu().etat().value("validations", Json::array()).size(), 0u);
    int64_t remise = 0;
    for (const Json& commande : c.serveur.lieu().etat()["commandes"])
        if (commande.value("session", "") == s)
            for (const Json& l : commande["lignes"]) remise += l.value("remise", int64_t(0));
    EXPECT_EQ(remise, 1000);
}

TEST(Fidelite, SoldeSansRecompense) {
    Fidelite c;
    // Session "s-x" never holds a bill; only reading balances matters here.
    c.monterBloc(std::string("s-x"), 5000);
    // 40 points is under every reward's cost. 95123456 is not a client at all, and each case gets
    // its own sentence.
    c.voir("96000022");
    EXPECT_TRUE(c.attendre(
        [&] { return c.affiche("Le client a 40 points chez vous, pas encore assez pour une récompense."); }));
    c.voir("95123456");
    EXPECT_TRUE(c.attendre([&] { return c.affiche("Ce client n’a pas encore de points chez vous."); }));
}

TEST(Fidelite, RemiseNonEnregistreeAnnuleLUtilisation) {
    Fidelite c;
    // Nothing left to pay: the venue refuses the discount.
    c.monterBloc(std::string("s-inconnue"), 5000);
    c.voir(adjoa);
    ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("utiliser:rc-1000")) != nullptr; }));
    c.taperCle("utiliser:rc-1000");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense Zimo Fidélité"); }));
    c.code("5173");
    ASSERT_TRUE(c.annonce(TypeAnnonce::info, abandon));
    ASSERT_EQ(c.annulations().size(), 1u);
    EXPECT_EQ(c.annulations()[0].cheminSeul(), cheminUtilisations + "/u-1/annulation");
    EXPECT_EQ(c.utilisations()[0]["statut"], "annulee");
    EXPECT_EQ(c.solde(adjoa), 420);
    // The reward stays offered and usable.
    EXPECT_FALSE(c.affiche("Récompense « 1 000 F offerts sur l’addition » utilisée."));
    EXPECT_TRUE(c.attendre([&] { return c.actif("utiliser:rc-1000"); }));
}

TEST(Fidelite, RemiseAVerifierNestPasAnnulee) {
    Fidelite c;
    // The venue answers "a_verifier" for the discount. That is not a refusal, so the use stays
    // "utilisee" and no cancellation is sent.
    c.serveur.scripterOperation("ligne.remise", Json{{"resultat", "a_verifier"}});
    const std::string s = c.session("s-fid", "t-9", {{"p-poulet", 1}});
    c.monterBloc(s, 3500);
    c.voir(adjoa);
    ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("utiliser:rc-1000")) != nullptr; }));
    c.taperCle("utiliser:rc-1000");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense Zimo Fidélité"); }));
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Récompense « 1 000 F offerts sur l’addition » utilisée."); }));
    EXPECT_TRUE(c.annulations().empty());
    EXPECT_EQ(c.utilisations()[0]["statut"], "utilisee");
}

TEST(Fidelite, BlocPartiApresLUtilisationAnnuleAvantDeLeDire) {
    // Runs once with a cancellation that goes through and once with one that fails.
    for (const bool annulationEchoue : {false, true}) {
        SCOPED_TRACE(annulationEchoue);
        Fidelite c;
        const std::string s = c.session("s-fid", "t-9", {{"p-poulet", 1}});
        c.monterBloc(s, 3500);
        c.voir(adjoa);
        ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("utiliser:rc-1000")) != nullptr; }));
        // Holds back the answer to the use for 400 ms, so the block can be unmounted while the use
        // is pending.
        c.serveur.scripter("POST", cheminUtilisations, essai::Script{}.retarderTete(std::chrono::milliseconds(400)));
        if (annulationEchoue)
            c.serveur.scripter("POST", cheminUtilisations + "/u-1/annulation",
                               essai::Script::erreur(503, "indisponible", "Service de fidélité indisponible."));
        c.taperCle("utiliser:rc-1000");
        ASSERT_TRUE(c.attendre([&] { return !c.serveur.requetes("POST", cheminUtilisations).empty(); }));
        // The block goes away before the use is answered. The discount is never sent, and the use
        // is still cancelled.
        c.demonter();
        ASSERT_TRUE(c.attendre([&] { return !c.annulations().empty(); }));
        c.attendre([&] { return !c.toasts.empty(); });
        EXPECT_TRUE(c.remises().empty());
        if (annulationEchoue) {
            // A failed cancellation shows the server's message and never the abandon toast, since
            // the reward may still be spent.
            EXPECT_TRUE(c.annonce(TypeAnnonce::erreur, "Service de fidélité indisponible."));
            EXPECT_TRUE(c.textesToasts(TypeAnnonce::info).empty());
        } else {
            EXPECT_TRUE(c.annonce(TypeAnnonce::info, abandon));
            EXPECT_EQ(c.utilisations()[0]["statut"], "annulee");
        }
    }
}

TEST(Fidelite, ReponsePourUnNumeroQuiNestPlusSaisiEstIgnoree) {
    Fidelite c;
    c.monterBloc(std::string("s-x"), 5000);
    // Only the first read is delayed. The number is changed while it is pending, and the late
    // answer for adjoa must not show.
    c.serveur.scripter("GET", cheminRecompenses, essai::Script{}.retarderTete(std::chrono::milliseconds(400)).seulement(1));
    c.voir(adjoa);
    ASSERT_TRUE(c.attendre([&] { return !c.serveur.requetes("GET", cheminRecompenses).empty(); }));
    c.saisir("telephone-recompense", "96000022");
    // The button re-enables for the new number even though the old read never finished showing.
    ASSERT_TRUE(c.attendre([&] { return c.actif("voir-recompenses"); }));
    EXPECT_FALSE(c.affiche("Le client a 420 points chez vous"));
    EXPECT_EQ(c.t.parCle(Cle("utiliser:rc-1000")), nullptr);
}

TEST(Fidelite, EchecDeLectureAnnonce) {
    Fidelite c;
    c.monterBloc(std::string("s-x"), 5000);
    // The connection drops before any header, which is shown as the generic network error.
    c.serveur.scripter("GET", cheminRecompenses, essai::Script::avecPanne(essai::Panne::CouperAvantTete));
    c.voir(adjoa);
    EXPECT_TRUE(c.annonce(TypeAnnonce::erreur, ErreurApi::reseau().message));
    // A 422 refusal is shown by its code through the refusal messages, not by the empty text the
    // server sent.
    c.serveur.scripter("GET", cheminRecompenses, essai::Script::erreur(422, "telephone_invalide", ""));
    c.voir("97000012");
    EXPECT_TRUE(c.annonce(TypeAnnonce::erreur, messages::messageRefus("telephone_invalide")));
    // After a failed read the button is usable again for a retry.
    EXPECT_TRUE(c.attendre([&] { return c.actif("voir-recompenses"); }));
}

TEST(Fidelite, PointsDUneAdditionReglee) {
    Fidelite c;
    c.monterPoints(Json{{"commande", "c-payee"}, {"total", 12500}});
    ASSERT_TRUE(c.affiche("Points Zimo Fidélité (" + format::montant(12500) + ")"));
    c.saisir("telephone-points", "97000011");
    // Both consent and a full number are required; dropping a digit disables the button again.
    EXPECT_FALSE(c.actif("ajouter-points")); // no consent yet
    c.taperCle("accord-points");
    ASSERT_TRUE(c.actif("ajouter-points"));
    c.saisir("telephone-points", "9700001");
    EXPECT_FALSE(c.actif("ajouter-points"));
    c.saisir("telephone-points", "97000011");
    c.taperCle("ajouter-points");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Points ajoutés au client 97000011"); }));
    // The venue sent the claim at once, as its paid bills then say: green, as they will show it.
    EXPECT_EQ(dynamic_cast<const Badge&>(c.t.parCle(Cle("etat-points"))->element()).couleur, CouleurBadge::vert);
    EXPECT_TRUE(c.annonce(TypeAnnonce::succes, "Points Zimo Fidélité ajoutés."));
    const auto achats = c.serveur.requetes("POST", "/v1/fidelite/achats");
    ASSERT_EQ(achats.size(), 1u);
    // The claim body holds only the number, the consent, and the bill's order.
    EXPECT_EQ(achats[0].json(), (Json{{"telephone", "97000011"}, {"accord", true}, {"commande", "c-payee"}}));

    // A claim already made shows where it stands.
    c.monterPoints(Json{{"session", "s-payee"},
                        {"total", 5000},
                        {"fidelite", {{"statut", "a_envoyer"}, {"telephone", "97000011"}}}});
    ASSERT_TRUE(c.affiche("En attente d’envoi pour 97000011"));
    EXPECT_EQ(dynamic_cast<const Badge&>(c.t.parCle(Cle("etat-points"))->element()).couleur, CouleurBadge::jaune);
    EXPECT_EQ(c.t.parCle(Cle("ajouter-points")), nullptr);
}

// The bill stays chosen while its reading changes: the claim the server now holds shows, in place
// of the form, and can no longer be made twice; its later status follows too.
TEST(Fidelite, LesPointsSuiventLaLectureDeLAddition) {
    Fidelite c;
    Json addition{{"session", "s-suivie"}, {"total", 5000}};
    c.monterPoints(addition);
    ASSERT_TRUE(c.t.parCle(Cle("ajouter-points")));
    // The same session keeps the same key, so the block updates in place. The form gives way to
    // the claim, and "envoye" later turns the badge green.
    addition["fidelite"] = {{"statut", "a_envoyer"}, {"telephone", "97000011"}};
    c.monterPoints(addition);
    ASSERT_TRUE(c.affiche("En attente d’envoi pour 97000011"));
    EXPECT_EQ(c.t.parCle(Cle("ajouter-points")), nullptr);
    addition["fidelite"]["statut"] = "envoye";
    c.monterPoints(addition);
    EXPECT_EQ(dynamic_cast<const Badge&>(c.t.parCle(Cle("etat-points"))->element()).couleur, CouleurBadge::vert);
}
