// The team page against the demo venue: a member added by the owner signs in on a staff device
// with the new code, a deactivated one cannot, and the member sheet sends what the owner typed.
#include "commun/parcours.h"
#include "../page_essai.h"

#include "noyau/erreur_api.h"
#include "patron/equipe/page_equipe.h"
#include "etat/annonces.h"
#include "ui/bouton.h"

#include <QCoro/QCoroTask>

using namespace essai_patron;
using namespace moteur;
using essai::Script;

namespace {

TEST(MembresEquipe, DroitsEtCorpsDuMembre) {
    using equipe::Droits;
    EXPECT_EQ(equipe::droitsDe(Json{{"id", "m"}}),
              (Droits{{"voir_ventes", true}, {"changer_carte", false}, {"gerer_tables", false}}));
    EXPECT_EQ(equipe::droitsDe(Json{{"droits", nullptr}}), equipe::droitsNouveau());
    // Only the boolean true is on; keys the table does not name follow the three known ones.
    EXPECT_EQ(equipe::droitsDe(Json{{"droits", {{"caisse", true}, {"gerer_tables", "oui"}, {"voir_ventes", false},
                                                {"changer_carte", true}, {"autre", 1}}}}),
              (Droits{{"voir_ventes", false}, {"changer_carte", true}, {"gerer_tables", false}, {"caisse", true},
                      {"autre", false}}));

    const Droits d = equipe::droitsDe(Json{{"droits", {{"caisse", true}}}});
    EXPECT_EQ(equipe::corpsMembre("  Awa  ", "gerant", " 97 ", d, " salle ", " 007 ", "1234").dump(),
              (Json{{"nom_affiche", "Awa"},
                    {"role", "gerant"},
                    {"telephone", "97"},
                    {"droits", {{"voir_ventes", true}, {"changer_carte", false}, {"gerer_tables", false}, {"caisse", true}}},
                    {"poste", "salle"},
                    {"salaire_mensuel", 7},
                    {"pin", "1234"}})
                  .dump());
    // Another role sends no rights, an empty salary is null, an empty code is not sent.
    EXPECT_EQ(equipe::corpsMembre("Awa", "serveur", "", d, "", "", "").dump(),
              (Json{{"nom_affiche", "Awa"}, {"role", "serveur"}, {"telephone", ""}, {"droits", Json::object()},
                    {"poste", ""}, {"salaire_mensuel", nullptr}})
                  .dump());
}

class PageDEquipe : public PageEssai {
protected:
    PageDEquipe() : PageEssai({1280, 1600}, [](essai::ServeurFactice& s) { s.semerEquipe(); }) {}
    Json dernierCorps(const std::string& methode, const std::string& chemin) {
        const auto r = b.serveur.requetes(methode, chemin);
        return r.empty() ? Json() : r.back().json();
    }
    // Signs a member in as a staff device does: the answer's status.
    int connexionPersonnel(const std::string& membre, const std::string& pin) {
        Api api(b.serveur.url(), nullptr, b.serveur.racines());
        api.poserJetonAppareil(b.serveur.ajouterAppareil("app-tel", "telephone", "cle"));
        int statut = -1;
        b.conteneur->lancer([](Api& api, std::string membre, std::string pin, int& statut) -> QCoro::Task<> {
            try {
                auto tache = api.appeler("POST", "/equipe/connexion", Json{{"membre", membre}, {"pin", pin}});
                co_await std::move(tache);
                statut = 200;
            } catch (const ErreurApi& e) {
                statut = e.statut;
            } catch (...) {
                statut = 0;
            }
        }(api, membre, pin, statut));
        b.attendreQue([&] { return statut != -1; });
        return statut;
    }
    std::vector<std::string> membresDuPersonnel() {
        std::vector<std::string> noms;
        for (const Json& m : b.serveur.lieu().lire("/equipe/membres", {"", "telephone"}).value_or(Json::array()))
            noms.push_back(m.value("nom_affiche", ""));
        return noms;
    }
};

TEST_F(PageDEquipe, UnMembreAjouteSeConnecteAvecSonCode) {
    b.monter(cree<PageEquipe>());
    ASSERT_TRUE(voit("Membres actifs (6)"));
    EXPECT_FALSE(b.t.parTexte("Anciens membres"));

    taper("ajouter-membre");
    ASSERT_TRUE(voit("Nouveau membre"));
    EXPECT_TRUE(b.t.parTexte("Code à 4 chiffres"));
    EXPECT_FALSE(b.t.parCle("desactiver-membre"));
    // The checks, in their order; nothing is sent.
    presser("enregistrer-membre");
    EXPECT_EQ(derniere(), "Donnez le nom affiché.");
    saisir("nom-membre", "  Bio  ");
    presser("enregistrer-membre");
    EXPECT_EQ(derniere(), "Donnez un code à 4 chiffres à ce membre.");
    saisir("code-membre", "123");
    presser("enregistrer-membre");
    EXPECT_EQ(derniere(), "Le code doit avoir 4 chiffres.");
    EXPECT_TRUE(b.serveur.requetes("POST", "/v1/patron/etab-essai/membres").empty());

    taper("role:employe");
    EXPECT_TRUE(b.t.parTexte("Cuisine, plonge, vigile… : pointe ses heures, ne prend pas de commande."));
    saisir("code-membre", "8080");
    saisir("salaire-membre", "0045000");
    presser("enregistrer-membre");
    EXPECT_FALSE(actif("enregistrer-membre")); // busy until the answer
    ASSERT_TRUE(dernierToast("Membre ajouté. Donnez-lui son code de vive voix.")) << derniere();
    EXPECT_EQ(dernierCorps("POST", "/v1/patron/etab-essai/membres"),
              (Json{{"nom_affiche", "Bio"}, {"role", "employe"}, {"telephone", ""}, {"droits", Json::object()},
                    {"poste", ""}, {"salaire_mensuel", 45000}, {"pin", "8080"}}));
    ASSERT_TRUE(voit("Membres actifs (7)"));
    EXPECT_FALSE(b.t.parCle("nom-membre")); // the sheet closed

    // The staff devices list the new member, who signs in with that code.
    const auto noms = membresDuPersonnel();
    EXPECT_NE(std::find(noms.begin(), noms.end(), "Bio"), noms.end());
    EXPECT_EQ(connexionPersonnel("m-1", "8080"), 200);
    EXPECT_EQ(connexionPersonnel("m-1", "1111"), 401);
}

TEST_F(PageDEquipe, ModifierDesactiverPuisReactiver) {
    b.serveur.lieu().etat()["equipe"]["membres"][2]["droits"] = {{"voir_ventes", false}, {"caisse", true}};
    b.monter(cree<PageEquipe>());
    ASSERT_TRUE(voit("Membres actifs (6)"));
    EXPECT_TRUE(b.t.parTexte("Validations seulement")); // Chantal, manager without known rights on

    // A manager saved as a manager sends back the key the table does not name; the code stays.
    taper("modifier:m-chantal");
    ASSERT_TRUE(voit("Modifier le membre"));
    EXPECT_TRUE(b.t.parTexte("Nouveau code (laisser vide pour garder l’ancien)"));
    EXPECT_TRUE(b.t.parTexte("Ce que le gérant peut faire"));
    taper("droit:gerer_tables");
    taper("role:serveur");
    EXPECT_FALSE(b.t.parTexte("Ce que le gérant peut faire"));
    taper("role:gerant");
    presser("enregistrer-membre");
    ASSERT_TRUE(dernierToast("Membre modifié.")) << derniere();
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/membres/m-chantal"),
              (Json{{"nom_affiche", "Chantal"},
                    {"role", "gerant"},
                    {"telephone", ""},
                    {"droits", {{"voir_ventes", false}, {"changer_carte", false}, {"gerer_tables", true}, {"caisse", true}}},
                    {"poste", ""},
                    {"salaire_mensuel", nullptr}}));
    ASSERT_TRUE(voit("Créer et nommer les tables"));

    // A manager made a waiter loses the rights.
    taper("modifier:m-chantal");
    ASSERT_TRUE(voit("Modifier le membre"));
    taper("role:serveur");
    presser("enregistrer-membre");
    ASSERT_TRUE(b.attendreQue([&] { return b.serveur.requetes("PATCH", "/v1/patron/etab-essai/membres/m-chantal").size() == 2u; }));
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/membres/m-chantal")["droits"], Json::object());
    ASSERT_TRUE(dernierToast("Membre modifié."));
    // The sheet's opener is busy until the sheet has gone and the list is read again: tap after.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.routes().empty() && b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0;
    }));
    b.t.avancer(std::chrono::milliseconds(500));

    // Deactivation asks first; "Annuler" brings the form back with its edits.
    taper("modifier:m-koffi");
    ASSERT_TRUE(voit("Modifier le membre"));
    saisir("nom-membre", "Koffi A.");
    taper("desactiver-membre");
    ASSERT_TRUE(voit("Koffi A. ne pourra plus se connecter. Son historique est gardé."));
    taper("annuler-desactivation");
    EXPECT_EQ(b.t.texteDe(b.t.parCle("nom-membre")), "Koffi A.");
    taper("desactiver-membre");
    presser("confirmer-desactivation");
    ASSERT_TRUE(dernierToast("Membre désactivé.")) << derniere();
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/membres/m-koffi"), (Json{{"actif", false}}));
    ASSERT_TRUE(voit("Anciens membres"));
    EXPECT_TRUE(b.t.parTexte("Koffi · Serveur"));
    EXPECT_TRUE(b.t.parTexte("Membres actifs (5)"));
    EXPECT_EQ(connexionPersonnel("m-koffi", "2345"), 403);

    taper("reactiver:m-koffi");
    ASSERT_TRUE(dernierToast("Koffi est de nouveau actif.")) << derniere();
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/membres/m-koffi"), (Json{{"actif", true}}));
    ASSERT_TRUE(voit("Membres actifs (6)"));
    EXPECT_EQ(connexionPersonnel("m-koffi", "2345"), 200);
}

// What each row shows, from a list the server gives as it likes.
TEST_F(PageDEquipe, LignesDesMembres) {
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/membres",
        Script::json(200, Json::array({
                              Json{{"id", "a"}, {"nom_affiche", "Ama"}, {"role", "gerant"}, {"actif", true}, {"pin_defini", true}},
                              Json{{"id", "b"}, {"nom_affiche", "Bola"}, {"role", "serveur"}, {"actif", true},
                                   {"pin_defini", false}},
                              Json{{"id", "c"}, {"nom_affiche", "Codjo"}, {"role", "plongeur"}, {"actif", true},
                                   {"poste", "Plonge"}, {"telephone", "97 00"}, {"pin_defini", true}},
                              Json{{"id", "d"}, {"nom_affiche", "Dossou"}, {"role", "serveur"}, {"actif", nullptr}},
                              Json{{"id", "e"}, {"nom_affiche", "Essi"}, {"role", "caissier"}},
                          })));
    b.monter(cree<PageEquipe>());
    ASSERT_TRUE(voit("Membres actifs (3)"));
    EXPECT_TRUE(b.t.parTexte("Voir les ventes")); // a manager without "droits"
    EXPECT_TRUE(b.t.parTexte(" "));               // neither post nor phone
    EXPECT_TRUE(b.t.parTexte("Plonge · 97 00"));
    EXPECT_TRUE(b.t.parTexte("plongeur"));
    EXPECT_TRUE(b.t.parCle("sans-code:b"));
    EXPECT_FALSE(b.t.parCle("sans-code:a"));
    // Members whose "actif" is not true are former members.
    EXPECT_TRUE(b.t.parTexte("Dossou · Serveur"));
    EXPECT_TRUE(b.t.parTexte("Essi · Caissier"));

    // A role outside the five: no button selected, the raw role sent back.
    taper("modifier:c");
    ASSERT_TRUE(voit("Modifier le membre"));
    for (const char* r : {"serveur", "caissier", "gerant", "patron", "employe"})
        EXPECT_EQ(dynamic_cast<const Bouton&>(b.t.parCle(std::string("role:") + r)->element()).variante,
                  Variante::secondaire)
            << r;
    b.serveur.scripter("PATCH", "/v1/patron/etab-essai/membres/c",
                       Script::erreur(422, "pin_invalide", "Ce code est déjà pris."));
    saisir("code-membre", "4321");
    presser("enregistrer-membre");
    // A refusal: its message, the sheet open with what was typed, and ready to send again.
    ASSERT_TRUE(dernierToast("Ce code est déjà pris.")) << derniere();
    b.t.pomper();
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/membres/c")["role"], "plongeur");
    EXPECT_EQ(dernierCorps("PATCH", "/v1/patron/etab-essai/membres/c")["pin"], "4321");
    EXPECT_TRUE(actif("enregistrer-membre"));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("code-membre")), "4321");
}

TEST_F(PageDEquipe, SansMembre) {
    b.serveur.scripter("GET", "/v1/patron/etab-essai/membres", Script::json(200, Json::array()));
    b.monter(cree<PageEquipe>());
    ASSERT_TRUE(voit("Membres actifs (0)"));
    EXPECT_FALSE(b.t.parTexte("Anciens membres"));
}

GALERIE_F(PageDEquipe, Galerie) {
    b.serveur.lieu().etat()["equipe"]["membres"][1]["actif"] = false;
    b.serveur.lieu().etat()["equipe"]["membres"][0]["poste"] = "Caisse";
    b.serveur.lieu().etat()["equipe"]["membres"][0]["telephone"] = "+229 97 00 00 01";
    b.serveur.lieu().etat()["equipe"]["membres"][4]["pin"] = "";
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1000}}, std::pair{"etroite", Taille{390, 1300}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageEquipe>());
        ASSERT_TRUE(voit("Anciens membres"));
        b.t.pomper();
        b.t.enregistrerPng(dossierGalerie() + "/patron-equipe-" + nom + ".png");
        taper("modifier:m-chantal");
        ASSERT_TRUE(voit("Ce que le gérant peut faire"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-equipe-fiche-" + nom + ".png");
        b.t.revenir();
        b.t.pomper();
    }
}

} // namespace
