// The time clock: who comes first, what each row says, and the clocking of oneself or of a
// colleague with the colleague's own code.
#include "modules_essai.h"

#include "ecrans/modules/pointage.h"

using namespace essai_modules;

namespace {

Json ligne(const char* id, const char* nom, const char* role, Json reste = Json::object()) {
    Json l{{"membre", {{"id", id}, {"nom_affiche", nom}, {"role", role}}}};
    for (auto& [cle, valeur] : reste.items())
        l[cle] = valeur;
    return l;
}

double hauteurDe(Modules& m, const std::string& id) {
    Noeud* n = m.t.parCle(Cle("pointage:" + id));
    EXPECT_NE(n, nullptr) << id;
    return n ? m.t.rectDe(n).y : -1;
}

TEST(Pointage, OrdreTextesEtBadgesDesLignes) {
    Modules m;
    m.connecter("m-ines", "5173");
    const Json liste = Json::array({
        ligne("m-parti", "Parti Tôt", "serveur", {{"etat", "parti"}, {"minutes", 125}}),
        ligne("m-gerant", "Gérant Attendu", "gerant", {{"prevu", {{"debut", "09:00"}}}}),
        ligne("m-oubli", "Oublieux", "serveur", {{"etat", "absent"}, {"depart_manquant", true}}),
        ligne("m-ines", "Inès Houngbo", "caissier"),
        ligne("m-pause", "En Pause", "plongeur", {{"etat", "en_pause"}, {"depart_manquant", true}}),
        // Lateness without its minutes, nulls where texts are expected: nothing wrong shows.
        ligne("m-retard", "Retardataire", "serveur",
              {{"etat", "present"}, {"en_retard", true}, {"retard_min", nullptr}, {"arrivee", nullptr}}),
        ligne("m-poste", "Chef Cuisine", "serveur",
              {{"etat", "parti"}, {"minutes", 45}, {"en_retard", true}, {"retard_min", 12}}),
    });
    Json avecPoste = liste;
    avecPoste[6]["membre"]["poste"] = "Chef de cuisine";
    m.serveur.scripter("GET", "/v1/equipe/pointages", essai::Script::json(200, avecPoste));
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirPointage(ctx); });
    ASSERT_TRUE(m.voir("Inès Houngbo"));

    // The member at the device, then those at work or on a break, then the others, each group as sent.
    const double moi = hauteurDe(m, "m-ines"), pause = hauteurDe(m, "m-pause"), retard = hauteurDe(m, "m-retard");
    const double parti = hauteurDe(m, "m-parti"), gerant = hauteurDe(m, "m-gerant");
    EXPECT_LT(moi, pause);
    EXPECT_LT(pause, retard);
    EXPECT_LT(retard, parti);
    EXPECT_LT(parti, gerant);

    for (const char* texte : {"Caissier · Pas encore là", "Gérant · Attendu à 09:00", "Serveur · Parti · 2 h 05",
                              "Chef de cuisine · Parti · 45 min", "Serveur · Là depuis ", "Serveur · Pas encore là",
                              // A role the table does not know shows as it comes.
                              "plongeur · En pause"})
        EXPECT_TRUE(m.affiche(texte)) << texte;
    // Badges: lateness first whatever the state; a forgotten departure only for someone not at work.
    EXPECT_TRUE(m.affiche("Retard 12 min"));
    EXPECT_TRUE(m.affiche("Retard"));
    EXPECT_TRUE(m.affiche("Parti"));
    EXPECT_TRUE(m.affiche("En pause"));
    EXPECT_EQ(m.t.trouverTous([](Noeud& n) {
                   const auto* badge = dynamic_cast<const Badge*>(&n.element());
                   return badge && badge->texte == "Départ oublié";
               }).size(),
              1u);

    // A row without a state offers only the arrival; the buttons wait for four digits.
    m.taperCle("pointage:m-ines");
    ASSERT_TRUE(m.voirCle("code-pointage"));
    EXPECT_TRUE(m.t.parCle(Cle("pointer:arrivee")));
    EXPECT_FALSE(m.t.parCle(Cle("pointer:pause")));
    m.saisir("code-pointage", "51a7");
    EXPECT_EQ(m.t.texteDe(m.t.parCle(Cle("code-pointage"))), "517");
    EXPECT_FALSE(m.actif("pointer:arrivee"));
    m.saisir("code-pointage", "5173");
    EXPECT_TRUE(m.actif("pointer:arrivee"));
    m.t.revenir();
    m.t.avancer(std::chrono::seconds(1));
    m.taperCle("pointage:m-pause");
    ASSERT_TRUE(m.voirCle("pointer:retour"));
    EXPECT_TRUE(m.t.parCle(Cle("pointer:depart")));
    EXPECT_FALSE(m.t.parCle(Cle("pointer:arrivee")));
}

// Clocking oneself proves it with one's own code; clocking a colleague from one's sign-in proves it
// with the colleague's code, the signed-in member staying the author.
TEST(Pointage, SoiMemePuisUnCollegueAvecSonCode) {
    Modules m;
    m.horloge("2026-12-14T08:20:00Z"); // 09:20 in Benin
    m.serveur.lieu().etat()["planning"] = {{"m-ines", "09:00"}, {"m-awa", "08:00"}};
    // The owner's slot of the day comes before the everyday start.
    m.serveur.lieu().etat()["creneaux"] = Json::array(
        {Json{{"id", "cr-1"}, {"membre", "m-awa"}, {"date", "2026-12-14"}, {"debut", "09:05"}, {"fin", "17:00"}}});
    m.connecter("m-ines", "5173");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirPointage(ctx); });
    ASSERT_TRUE(m.voirCle("pointage:m-ines"));
    m.taperCle("pointage:m-ines");
    ASSERT_TRUE(m.voirCle("code-pointage"));
    m.saisir("code-pointage", "5173");
    // Two quick taps send one clocking.
    m.taperCle("pointer:arrivee");
    m.taperCle("pointer:arrivee");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Arrivée pointée pour Inès Houngbo à 09:20. Retard de 20 min."));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("code-pointage")); }));
    auto recues = m.recues("pointage.enregistrer");
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_FALSE(recues[0].enveloppe["donnees"].contains("membre"));
    EXPECT_EQ(recues[0].enveloppe["auteur"], "m-ines");
    EXPECT_EQ(recues[0].preuves.value("pin_auteur", ""), "5173");
    EXPECT_FALSE(recues[0].preuves.contains("pin_pointe"));
    ASSERT_TRUE(m.voir("Caissier · Là depuis 09:20"));
    EXPECT_TRUE(m.affiche("Retard 20 min"));

    // A colleague typing the signed-in member's code is refused; the dialog stays, emptied.
    m.taperCle("pointage:m-awa");
    ASSERT_TRUE(m.voirCle("code-pointage"));
    m.saisir("code-pointage", "5173");
    m.taperCle("pointer:arrivee");
    ASSERT_TRUE(m.attendre([&] { return !m.textesToasts(TypeAnnonce::erreur).empty(); }));
    EXPECT_EQ(m.textesToasts(TypeAnnonce::erreur).back(), "Code incorrect.");
    ASSERT_TRUE(m.attendre([&] { return m.t.texteDe(m.t.parCle(Cle("code-pointage"))).empty(); }));
    EXPECT_FALSE(m.actif("pointer:arrivee"));
    // With Awa's own code she is clocked in, by Inès's sign-in.
    m.saisir("code-pointage", "2468");
    m.taperCle("pointer:arrivee");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Arrivée pointée pour Awa Diallo à 09:20. Retard de 15 min."));
    recues = m.recues("pointage.enregistrer");
    ASSERT_EQ(recues.size(), 3u);
    EXPECT_EQ(recues[2].enveloppe["donnees"]["membre"], "m-awa");
    EXPECT_EQ(recues[2].enveloppe["auteur"], "m-ines");
    EXPECT_EQ(recues[2].preuves.value("pin_pointe", ""), "2468");
    EXPECT_FALSE(recues[2].preuves.contains("pin_auteur"));
    // The refused try and the accepted one name the same clocking.
    EXPECT_EQ(recues[1].enveloppe["donnees"]["pointage"], recues[2].enveloppe["donnees"]["pointage"]);
    ASSERT_TRUE(m.voir("Serveur · Là depuis 09:20"));
    EXPECT_FALSE(*fini);
}

// A clocking the owner will check is recorded all the same: its dialog closes. A state the server
// does not accept shows the server's own words and keeps the dialog.
TEST(Pointage, AVerifierFermeEtatInvalideGarde) {
    Modules m;
    m.connecter("m-ines", "5173");
    m.serveur.scripterOperation("pointage.enregistrer", Json{{"resultat", "a_verifier"}});
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirPointage(ctx); });
    ASSERT_TRUE(m.voirCle("pointage:m-koffi"));
    m.taperCle("pointage:m-koffi");
    ASSERT_TRUE(m.voirCle("code-pointage"));
    m.saisir("code-pointage", "1357");
    m.taperCle("pointer:arrivee");
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("code-pointage")); }));
    ASSERT_FALSE(m.textesToasts(TypeAnnonce::attention).empty());
    EXPECT_EQ(m.textesToasts(TypeAnnonce::attention).back().rfind("Arrivée pointée pour Koffi Mensah à ", 0), 0u);

    m.serveur.scripterOperation("pointage.enregistrer",
                                Json{{"resultat", "refusee"}, {"code", "etat_invalide"}, {"message", "Déjà arrivé."}});
    m.taperCle("pointage:m-koffi");
    ASSERT_TRUE(m.voirCle("code-pointage"));
    m.saisir("code-pointage", "1357");
    m.taperCle("pointer:arrivee");
    ASSERT_TRUE(m.toast(TypeAnnonce::erreur, "Déjà arrivé."));
    EXPECT_TRUE(m.t.parCle(Cle("code-pointage")));

    // Closed by hand while the clocking runs: the answer still shows, nothing touches the gone dialog.
    m.serveur.scripterOperation("pointage.enregistrer", Json{{"resultat", "acceptee"}});
    m.serveur.scripter("POST", "/v1/operations", essai::Script{}.retarderTete(std::chrono::milliseconds(300)));
    m.saisir("code-pointage", "1357");
    m.taperCle("pointer:arrivee");
    m.t.revenir();
    ASSERT_TRUE(m.attendre([&] { return m.textesToasts(TypeAnnonce::succes).size() == 1; }));
}

} // namespace
