// The customer's promo code at the register: checked with the venue, shown, then recorded as a
// discount on the whole bill; bad input, refusals, a lost network and late or malformed answers.
#include "caisse_essai.h"

#include "ecrans/caisse/code_promo.h"
#include "ecrans/caisse/panneau_caisse.h"
#include "noyau/format.h"

using namespace essai_caisse;

namespace {

// This is the prefix of the venue's code lookup path. codesDemandes strips it off to recover the
// code exactly as it was sent.
const std::string cheminCodes = "/v1/equipe/codes-promo/";

// The fixture signs in the cashier, opens her register and gives the venue two codes: 10 % off,
// and 500 off.
struct Promo : Caisse {
    Promo() {
        connecter("m-ines", "5173");
        ouvrirCaisse();
        serveur.lieu().etat()["codes_promo"] = Json::array(
            {{{"code", "BIENVENUE"}, {"type", "pourcentage"}, {"valeur", 10}, {"note", "Première visite"}},
             {{"code", "MOINS500"}, {"type", "montant"}, {"valeur", 500}}});
    }
    // The dialog targets either a table session or, when there is none, a single order.
    std::shared_ptr<Ouverture<int>> ouvrirPour(std::optional<std::string> session, std::string commande = {}) {
        return ouvrirSansValeur([session, commande](Contexte& ctx) { return ouvrirCodePromo(ctx, session, commande); });
    }
    std::vector<std::string> codesDemandes() {
        std::vector<std::string> v;
        // Only GET requests whose path starts with the prefix count; rfind from position 0 is a
        // prefix test.
        for (const auto& r : serveur.requetes())
            if (r.methode == "GET" && r.cheminSeul().rfind(cheminCodes, 0) == 0)
                v.push_back(r.cheminSeul().substr(cheminCodes.size()));
        return v;
    }
    void verifier(const std::string& saisi) {
        saisir("code-promo", saisi);
        taperCle("verifier-code");
    }
    // This is true only once the latest error toast matches, so an earlier error cannot satisfy
    // it.
    bool erreurAnnoncee(const std::string& texte) {
        return attendre([&] {
            const auto e = textesToasts(TypeAnnonce::erreur);
            return !e.empty() && e.back() == texte;
        });
    }
};

} // namespace

TEST(CodePromo, Reduction) {
    // A "pourcentage" shows as a percent, and any other type is shown as an amount.
    EXPECT_EQ(reductionCode(Json{{"type", "pourcentage"}, {"valeur", 10}}), "−10 %");
    EXPECT_EQ(reductionCode(Json{{"type", "montant"}, {"valeur", 500}}), "−" + format::montant(500));
    EXPECT_EQ(reductionCode(Json{{"type", "autre"}, {"valeur", 500}}), "−" + format::montant(500));
}

// Input is trimmed and uppercased. It must be 3 to 20 letters or digits, so 2 or 21 characters, a
// hyphen, an accented letter or an inner space are refused on the device without a request.
TEST(CodePromo, SaisieRefuseeSansRequeteOuEnvoyeeNormalisee) {
    const struct {
        const char* saisi;
        const char* envoye; // nullptr: refused on the device
    } cas[] = {
        {"  bienvenue ", "BIENVENUE"},
        {"AB", nullptr},
        {"ABC", "ABC"},
        {"ABCDEFGHIJ0123456789", "ABCDEFGHIJ0123456789"},
        {"ABCDEFGHIJ01234567890", nullptr},
        {"BIEN-VENUE", nullptr},
        {"ÉTÉ2026", nullptr},
        {"BIEN VENUE", nullptr},
    };
    Promo c;
    auto o = c.ouvrirPour(std::string("s-x"));
    ASSERT_TRUE(c.affiche("Tapez le code donné par le client."));
    for (const auto& k : cas) {
        SCOPED_TRACE(k.saisi);
        // Requests and toasts are reset for each case, so the checks see only that case.
        c.serveur.oublierRequetes();
        c.toasts.clear();
        c.verifier(k.saisi);
        if (k.envoye) {
            ASSERT_TRUE(c.attendre([&] { return !c.codesDemandes().empty(); }));
            EXPECT_EQ(c.codesDemandes(), std::vector<std::string>{k.envoye});
            // Waiting for the answer to settle, with the button gone or a toast shown, keeps a
            // late answer from leaking into the next case.
            c.attendre([&] { return c.t.parCle(Cle("verifier-code")) == nullptr || !c.toasts.empty(); });
        } else {
            EXPECT_TRUE(c.erreurAnnoncee("Un code promo : 3 à 20 lettres ou chiffres."));
            EXPECT_TRUE(c.codesDemandes().empty());
        }
    }
}

TEST(CodePromo, VerifierModifierPuisAppliquerSurLaTable) {
    Promo c;
    const std::string s = c.session("s-promo", "t-9", {{"p-poulet", 2}, {"p-sodabi", 6}});
    auto o = c.ouvrirPour(s);
    c.verifier("bienvenue");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("BIENVENUE : −10 %"); }));
    EXPECT_TRUE(c.affiche("Première visite"));
    // Once a code is verified, the verify button gives way to the apply button.
    EXPECT_EQ(c.t.parCle(Cle("verifier-code")), nullptr);

    // Editing the code forgets the verified one.
    c.saisir("code-promo", "BIENVENUE2");
    EXPECT_FALSE(c.affiche("BIENVENUE : −10 %"));
    EXPECT_EQ(c.t.parCle(Cle("appliquer-code")), nullptr);
    ASSERT_TRUE(c.actif("verifier-code"));

    c.verifier("BIENVENUE");
    ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("appliquer-code")) != nullptr; }));
    c.taperCle("appliquer-code");
    // Only the member's own code, under the code's title.
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Code promo BIENVENUE"); }));
    // The cashier's own code is enough, and no manager approval is asked for.
    c.code("5173");
    EXPECT_FALSE(c.affiche("Il faut l’accord d’un gérant ou du patron :"));
    ASSERT_TRUE(c.finir(*o));

    const auto recues = c.operationsRecues();
    // A single operation reaches the venue.
    ASSERT_EQ(recues.size(), 1u);
    const Json d = recues[0].json()["operations"][0]["donnees"];
    std::vector<std::string> cles;
    for (const auto& [k, v] : d.items()) cles.push_back(k);
    // This checks both the exact fields and the order in which items() yields them.
    EXPECT_EQ(cles, (std::vector<std::string>{"remise", "session", "type", "valeur", "motif", "code_promo"}));
    EXPECT_EQ(d["session"], s);
    EXPECT_EQ(d["type"], "pourcentage");
    EXPECT_EQ(d["valeur"], 10);
    EXPECT_EQ(d["motif"], "Code promo BIENVENUE");
    EXPECT_EQ(d["code_promo"], "BIENVENUE");
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(), "Code promo appliqué : −10 %");
    // The venue took 10 % off every line of the table.
    for (const Json& commande : c.serveur.lieu().etat()["commandes"]) {
        if (commande.value("session", "") != s) continue;
        // Integer tenth of each line: a line of 3500 gets a discount of 350.
        for (const Json& l : commande["lignes"]) EXPECT_EQ(l["remise"], l["montant"].get<int64_t>() / 10);
    }
}

// Where discounts of members who are not managers go to the owner (as in the demo), a code in force
// is the cashier's to apply with her own code; a "code_promo" that does not match a code in force
// justifies nothing and the discount still waits for the owner.
TEST(CodePromo, UnCodeEnVigueurNAttendPasLePatron) {
    Promo c;
    // With this set, discounts by members who are not managers wait for the owner's approval.
    c.serveur.validerADistance(true);
    const std::string s = c.session("s-promo", "t-9", {{"p-poulet", 2}});
    // This is the number of approval requests the venue holds.
    const auto validations = [&] { return c.serveur.lieu().etat().value("validations", Json::array()).size(); };
    auto o = c.ouvrirPour(s);
    c.verifier("BIENVENUE");
    ASSERT_TRUE(c.attendre([&] { return c.t.parCle(Cle("appliquer-code")) != nullptr; }));
    c.taperCle("appliquer-code");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Code promo BIENVENUE"); }));
    c.code("5173");
    ASSERT_TRUE(c.finir(*o));
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(), "Code promo appliqué : −10 %");
    // A code in force needs no approval.
    EXPECT_EQ(validations(), 0u);
    for (const Json& commande : c.serveur.lieu().etat()["commandes"]) {
        if (commande.value("session", "") != s) continue;
        for (const Json& l : commande["lignes"]) EXPECT_EQ(l["remise"], l["montant"].get<int64_t>() / 10);
    }

    const struct {
        const char* cas;
        Json justification;
    } nonJustifiees[] = {
        {"code inconnu", {{"type", "pourcentage"}, {"valeur", 10}, {"code_promo", "INCONNU"}}},
        {"plus que le code", {{"type", "pourcentage"}, {"valeur", 50}, {"code_promo", "BIENVENUE"}}},
        {"autre type que le code", {{"type", "montant"}, {"valeur", 10}, {"code_promo", "BIENVENUE"}}},
        {"récompense jamais utilisée", {{"type", "montant"}, {"valeur", 1000}, {"recompense_fidelite", "u-9"}}},
    };
    size_t n = 0;
    for (const auto& k : nonJustifiees) {
        SCOPED_TRACE(k.cas);
        // Each case gets a new remise id so that none is taken for a repeat. Each one is expected
        // to add exactly one approval request, so after the n-th case the count is n.
        Json d{{"remise", "r-non-justifiee-" + std::to_string(++n)}, {"session", s}, {"motif", "Essai"}};
        for (const auto& [cle, v] : k.justification.items()) d[cle] = v;
        OptionsAgir options;
        options.sansValidateur = true;
        auto suivi = c.agir("ligne.remise", std::move(d), std::move(options));
        c.code("5173");
        ASSERT_TRUE(c.attendre([&] { return suivi->fini; }));
        ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
        EXPECT_EQ(suivi->resultat->code, "validation_patron_demandee");
        EXPECT_EQ(validations(), n);
    }
}

TEST(CodePromo, CommandeSansSessionEtRemiseRefusee) {
    Promo c;
    // A counter order with no session and one unpaid line of 3500.
    c.serveur.lieu().etat()["commandes"].push_back(
        {{"id", "c-comptoir"},
         {"type", "comptoir"},
         {"numero", "C-7"},
         {"statut", "envoyee"},
         {"cree_le", "2026-12-14T09:00:00Z"},
         {"lignes", Json::array({{{"id", "l-c1"}, {"plat", "p-poulet"}, {"nom_plat", "Poulet"}, {"quantite", 1},
                                  {"montant", 3500}, {"remise", 0}, {"statut", "envoyee"}, {"payee", false}}})}});
    auto o = c.ouvrirPour(std::nullopt, "c-comptoir");
    c.verifier("MOINS500");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("MOINS500 : −" + format::montant(500)); }));

    // A refused discount leaves the dialog on the verified code.
    c.serveur.lieu().etat()["commandes"].back()["lignes"][0]["payee"] = true;
    // Marking the line paid makes the venue refuse the discount.
    c.taperCle("appliquer-code");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Code promo MOINS500"); }));
    c.code("5173");
    ASSERT_TRUE(c.attendre([&] { return !c.textesToasts(TypeAnnonce::erreur).empty(); }));
    // After the error and a second of fading, the dialog is still open and apply works again.
    c.t.avancer(std::chrono::seconds(1));
    EXPECT_FALSE(o->fini);
    ASSERT_TRUE(c.attendre([&] { return c.actif("appliquer-code"); }));

    // Once the line is unpaid again, the same dialog retries and succeeds. It sends "commande"
    // instead of "session", and the line gets 500 off.
    c.serveur.lieu().etat()["commandes"].back()["lignes"][0]["payee"] = false;
    c.taperCle("appliquer-code");
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Code promo MOINS500"); }));
    c.code("5173");
    ASSERT_TRUE(c.finir(*o));
    const Json d = c.operationsRecues().back().json()["operations"][0]["donnees"];
    EXPECT_EQ(d["commande"], "c-comptoir");
    EXPECT_FALSE(d.contains("session"));
    EXPECT_EQ(c.serveur.lieu().etat()["commandes"].back()["lignes"][0]["remise"], 500);
}

TEST(CodePromo, RefusPanneEtReponsesMalFormees) {
    Promo c;
    auto o = c.ouvrirPour(std::string("s-x"));
    c.verifier("INCONNU");
    EXPECT_TRUE(c.erreurAnnoncee("Code promo inconnu, expiré ou déjà utilisé."));

    // The connection is cut before any header, which shows the no-network message rather than the
    // unknown-code one.
    c.serveur.scripter("GET", cheminCodes + "BIENVENUE",
                       essai::Script::avecPanne(essai::Panne::CouperAvantTete));
    c.verifier("BIENVENUE");
    EXPECT_TRUE(c.erreurAnnoncee("Pas de réseau : le code ne peut pas être vérifié pour l’instant."));
    c.serveur.effacerScripts();

    // An answer without a type or without a whole value is no code.
    const Json malFormees[] = {
        Json{{"code", "FAUX"}, {"valeur", 10}},
        Json{{"code", "FAUX"}, {"type", "pourcentage"}, {"valeur", "10"}},
        Json{{"code", "FAUX"}, {"type", "pourcentage"}, {"valeur", 10.5}},
        Json{{"code", "FAUX"}, {"type", "montant"}},
        Json::array(),
    };
    // Each of these 200 answers counts as an unknown code: there is no apply button, and verify
    // becomes usable again.
    for (const Json& reponse : malFormees) {
        SCOPED_TRACE(reponse.dump());
        c.toasts.clear();
        c.serveur.scripter("GET", cheminCodes + "FAUX", essai::Script::json(200, reponse));
        c.verifier("FAUX");
        EXPECT_TRUE(c.erreurAnnoncee("Code promo inconnu, expiré ou déjà utilisé."));
        EXPECT_EQ(c.t.parCle(Cle("appliquer-code")), nullptr);
        EXPECT_TRUE(c.attendre([&] { return c.actif("verifier-code"); }));
    }
    // Errors never close the dialog.
    EXPECT_FALSE(o->fini);
}

TEST(CodePromo, ReponsePourUnCodeQuiNestPlusSaisiEstIgnoree) {
    Promo c;
    auto o = c.ouvrirPour(std::string("s-x"));
    // Only the first lookup is delayed by 400 ms, long enough to change the code before it
    // answers.
    c.serveur.scripter("GET", cheminCodes + "BIENVENUE",
                       essai::Script{}.retarderTete(std::chrono::milliseconds(400)).seulement(1));
    c.verifier("BIENVENUE");
    ASSERT_TRUE(c.attendre([&] { return !c.codesDemandes().empty(); }));
    // The code is changed while the answer for BIENVENUE is still pending.
    c.saisir("code-promo", "MOINS500");
    // The answer arrives and the verify button is back, without the old code's reduction.
    ASSERT_TRUE(c.attendre([&] { return c.actif("verifier-code"); }));
    EXPECT_FALSE(c.affiche("BIENVENUE : −10 %"));
    EXPECT_EQ(c.t.parCle(Cle("appliquer-code")), nullptr);
    // The stale answer is dropped entirely, not even as an error.
    EXPECT_TRUE(c.textesToasts(TypeAnnonce::erreur).empty());
}

TEST(CodePromo, BoutonDuPanneauSeulementSIlResteAPayer) {
    Promo c;
    const std::string s = c.session("s-promo", "t-9", {{"p-poulet", 1}});
    // The same panel is mounted twice: with nothing left to pay the button is hidden, and with
    // 3500 it is shown.
    for (const int64_t reste : {int64_t(0), int64_t(3500)}) {
        SCOPED_TRACE(reste);
        c.t.monter(cree<PorteeEtat>(
            *c.conteneur,
            cree<Navigateur>(cree<Panneau>(
                Json{{"session", s}, {"type", "table"}, {"reference", "9"}, {"reste_a_payer", reste}}, nullptr,
                nullptr, nullptr))));
        c.t.pomper();
        EXPECT_EQ(c.affiche("Le client a un code promo"), reste > 0);
    }
    // This taps the panel mounted last, the one with 3500 left.
    c.taper("Le client a un code promo");
    EXPECT_TRUE(c.affiche("Code promo"));
    EXPECT_TRUE(c.affiche("Tapez le code donné par le client."));
}

// Two quick taps on "Le client a un code promo" open one dialog.
TEST(CodePromo, UnDoubleTapOuvreUnSeulDialogue) {
    Promo c;
    const std::string s = c.session("s-promo", "t-9", {{"p-poulet", 1}});
    c.t.monter(cree<PorteeEtat>(*c.conteneur,
                                cree<Navigateur>(cree<Panneau>(Json{{"session", s}, {"type", "table"}, {"reference", "9"}, {"reste_a_payer", 3500}},
                                                               nullptr, nullptr, nullptr))));
    c.t.pomper();
    // Both taps land before the first dialog is drawn, yet only one route is added.
    EXPECT_EQ(c.routesDeDeuxTapes("code-promo-caisse"), 1u);
}
