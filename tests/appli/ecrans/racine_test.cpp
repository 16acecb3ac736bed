// The router's rule and the choice of the working screen as tables, then the whole application
// against the fake venue server: pairing, sign-in, the register's header and member menu, the
// inactivity lock by device type, a revoked device, and a relay box that does not answer.
#include "appli_essai.h"

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/cuisine/ecran_cuisine.h"
#include "ecrans/ecran_connexion.h"
#include "ecrans/ecran_leger.h"
#include "ecrans/ecran_service.h"
#include "ecrans/serveur/ecran_serveur.h"
#include "etat/annonces.h"

#include "commun/attendre.h"

#include "moteur/execution/erreurs.h"

#include <QElapsedTimer>


using namespace moteur;
using namespace std::chrono_literals;
using essai_appli::Banc;

namespace {

Pret pret(std::string type, bool leger = false, bool boutique = false) {
    Json etab{{"id", "e1"}, {"nom", "Chez Tantie"}};
    if (boutique) etab["type_commerce"] = "boutique";
    return Pret{Appareil(Json{{"id", "a1"}, {"type", type}, {"nom", "Poste"}}),
                Configuration(Json{{"etablissement", etab}}), leger, nullptr};
}

EtatEquipe session(bool membre, bool verrouille = false) {
    EtatEquipe e;
    if (membre) e.membre = Membre(Json{{"id", "m1"}, {"role", "caissier"}});
    e.verrouille = verrouille;
    return e;
}

} // namespace

TEST(Routeur, DestinationParEtats) {
    struct Cas {
        EtatAppli appli;
        EtatEquipe equipe;
        EtatPatron patron;
        std::string lieu;
    };
    const std::vector<Cas> cas{
        {Chargement{}, session(false), PatronFerme{}, "/"},
        {Chargement{}, session(false), PatronOuvert{}, "/"}, // start-up wins over the owner space
        {ALier{}, session(false), PatronChargement{}, "/patron"},
        {pret("caisse"), session(true), PatronAConnecter{}, "/patron"},
        {EnErreur{"x"}, session(false), PatronFerme{}, "/erreur"},
        {ALier{}, session(false), PatronFerme{}, "/lier"},
        {pret("relais"), session(true), PatronFerme{}, "/relais"},
        {pret("cuisine"), session(false), PatronFerme{}, "/service"},
        {pret("bar"), session(false), PatronFerme{}, "/service"},
        {pret("cuisine", true), session(false), PatronFerme{}, "/service"},
        {pret("caisse"), session(false), PatronFerme{}, "/connexion"},
        {pret("caisse"), session(true, true), PatronFerme{}, "/connexion"},
        {pret("telephone"), session(true), PatronFerme{}, "/service"},
    };
    for (size_t i = 0; i < cas.size(); ++i)
        EXPECT_EQ(destination(cas[i].appli, cas[i].equipe, cas[i].patron), cas[i].lieu) << "cas " << i;
}

TEST(Routeur, RolesEtEcranDeTravail) {
    using Roles = std::vector<std::string>;
    EXPECT_EQ(rolesPermis(pret("caisse")), (Roles{"caissier", "gerant", "patron"}));
    EXPECT_EQ(rolesPermis(pret("telephone")), (Roles{"serveur", "gerant", "patron"}));
    EXPECT_EQ(rolesPermis(pret("telephone", true)), (Roles{"serveur", "caissier", "gerant", "patron"}));
    EXPECT_EQ(rolesPermis(pret("caisse", false, true)), (Roles{"serveur", "caissier", "gerant", "patron"}));
    EXPECT_TRUE(rolesPermis(pret("cuisine")).empty());

    auto caisse = [](const PtrElement& e) { return dynamic_cast<const EcranCaisse*>(e.get()); };
    EXPECT_NE(dynamic_cast<const EcranCuisine*>(EcranService::ecranDeTravail(pret("bar", true)).get()), nullptr);
    ASSERT_NE(caisse(EcranService::ecranDeTravail(pret("caisse", false, true))), nullptr);
    EXPECT_FALSE(caisse(EcranService::ecranDeTravail(pret("caisse", false, true)))->integre);
    ASSERT_NE(caisse(EcranService::ecranDeTravail(pret("telephone", true, true))), nullptr);
    EXPECT_TRUE(caisse(EcranService::ecranDeTravail(pret("telephone", true, true)))->integre);
    EXPECT_NE(dynamic_cast<const EcranLeger*>(EcranService::ecranDeTravail(pret("telephone", true)).get()), nullptr);
    EXPECT_NE(dynamic_cast<const EcranServeur*>(EcranService::ecranDeTravail(pret("telephone")).get()), nullptr);
}

TEST(Application, UnNouvelAppareilSeLieEtSonEquipeSeConnecte) {
    Banc a;
    a.demarrer();
    a.lier("caisse");
    // The sign-in screen lists the venue's members allowed on a register: not the waiter.
    ASSERT_TRUE(a.allerA("/connexion")) << a.lieu();
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("m-awa") != nullptr; }));
    EXPECT_NE(a.t.parCle("m-chantal"), nullptr);
    EXPECT_EQ(a.t.parCle("m-koffi"), nullptr);
    ASSERT_EQ(a.serveur.requetes("POST", "/v1/appareils/lier").size(), 1u);

    a.t.taper(a.t.parCle("m-awa"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Bonjour Awa") != nullptr; }));
    a.taperCode("9999");
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Code incorrect.") != nullptr; }));
    EXPECT_EQ(a.lieu(), "/connexion");
    a.taperCode("1234");
    ASSERT_TRUE(a.allerA("/service"));
    EXPECT_NE(a.t.parType<EcranCaisse>(), nullptr);
    EXPECT_TRUE(a.t.erreurs.empty());
}

// On the register, the staff header and its member menu are there, and its entries work (printers,
// owner space and back, lock).
TEST(Application, SurLaCaisseLEnteteEtLeMenuDuMembreMenentPartout) {
    Banc a({1280, 800});
    a.serveur.scripter("GET", "/v1/equipe/conversations", essai::Script::json(200, Json::array()));
    a.demarrer();
    a.lier("caisse");
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("m-chantal") != nullptr; })) << a.lieu();
    a.t.taper(a.t.parCle("m-chantal"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("pave") != nullptr; }));
    a.taperCode("3456");
    ASSERT_TRUE(a.allerA("/service"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("menu-membre") != nullptr; }));
    EXPECT_NE(a.t.parType<EcranCaisse>(), nullptr);
    // Without an open register, the register asks for its float under its bar.
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Bonjour Chantal") != nullptr; }));
    // The avatar sits at the right of the header, whatever the width.
    EXPECT_GT(a.t.rectDe(a.t.parCle("menu-membre")).gauche(), 1280 - 80);

    auto choisir = [&](const std::string& entree) {
        // Back on the register, its bar shows once the register is read again.
        ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("menu-membre") != nullptr; }));
        a.t.taper(a.t.parCle("menu-membre"));
        ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("menu-" + entree) != nullptr; })) << entree;
        a.t.taper(a.t.parCle("menu-" + entree));
    };
    choisir("imprimantes");
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Ajouter une imprimante") != nullptr; }));
    EXPECT_TRUE(a.t.revenir());
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Ajouter une imprimante") == nullptr; }));

    // The owner space opens on its sign-in, and its way back returns to the register.
    choisir("patron");
    ASSERT_TRUE(a.allerA("/patron"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Revenir à l’appli du restaurant") != nullptr; }));
    a.t.taper(a.t.parTexte("Revenir à l’appli du restaurant"));
    ASSERT_TRUE(a.allerA("/service"));

    choisir("verrouiller");
    ASSERT_TRUE(a.allerA("/connexion"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Écran verrouillé") != nullptr; }));
    EXPECT_TRUE(a.t.erreurs.empty());
}

// A member whose role and name are numbers and a venue name that is a number: the window still
// shows the sign-in list (the member without a readable role is not offered), and the others sign in.
TEST(Application, UnChampDUnAutreTypeNeBlanchitPasLaFenetre) {
    Banc a;
    a.serveur.ajouterMembre({{"id", "m-sept"}, {"nom_affiche", 42}, {"role", 7}}, "4567");
    a.serveur.configuration()["etablissement"]["nom"] = 1234;
    a.demarrer();
    a.lier("caisse");
    ASSERT_TRUE(a.allerA("/connexion")) << a.lieu();
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("m-awa") != nullptr; }));
    EXPECT_EQ(a.t.parCle("m-sept"), nullptr);
    a.t.taper(a.t.parCle("m-awa"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Bonjour Awa") != nullptr; }));
    a.taperCode("1234");
    ASSERT_TRUE(a.allerA("/service"));
    EXPECT_TRUE(a.t.erreurs.empty());
}

// The lock by device type; a touch anywhere counts as activity.
TEST(Application, VerrouillageParTypeDAppareil) {
    struct Cas {
        std::string type, membre, pin;
        int limite; // seconds; 0: never
    };
    for (const Cas& c : {Cas{"caisse", "m-awa", "1234", 60}, Cas{"telephone", "m-koffi", "2345", 120},
                         Cas{"cuisine", "", "", 0}}) {
        Banc a;
        a.demarrer();
        a.lier(c.type);
        if (c.limite == 0) {
            ASSERT_TRUE(a.allerA("/service")) << c.type;
            a.t.avancer(300s);
            EXPECT_EQ(a.lieu(), "/service");
            continue;
        }
        ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle(c.membre) != nullptr; })) << c.type;
        a.t.taper(a.t.parCle(c.membre));
        ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("pave") != nullptr; })) << c.type;
        a.taperCode(c.pin);
        ASSERT_TRUE(a.allerA("/service")) << c.type;
        // Idle for half the limit, then a touch: the limit counts again from there.
        a.t.avancer(std::chrono::seconds(c.limite / 2));
        a.t.taper(Decalage{360, 320});
        a.t.avancer(std::chrono::seconds(c.limite - 5));
        EXPECT_EQ(a.lieu(), "/service") << c.type;
        a.t.avancer(15s);
        ASSERT_TRUE(a.allerA("/connexion")) << c.type;
        EXPECT_NE(a.t.parTexte("Écran verrouillé"), nullptr);
        EXPECT_NE(a.t.parTexte("Changer de personne"), nullptr);
    }
}

TEST(Application, AppareilRevoqueRevientALaLiaison) {
    Banc a;
    a.demarrer();
    a.lier("caisse");
    ASSERT_TRUE(a.allerA("/connexion"));
    a.serveur.scripter("GET", "/v1/appareils/configuration",
                       essai::Script::erreur(403, "appareil_revoque", "Appareil retiré."));
    a.demarrer();
    ASSERT_TRUE(a.allerA("/lier")) << a.lieu();
    EXPECT_FALSE(essai::attendre(a.coffre->lire("jeton_appareil")).has_value());
}

TEST(Application, BoitierMuetCouteSesLimitesPuisLeServeurRepond) {
    Banc a;
    a.limites.boitier = 2s;
    a.serveur.configuration()["autorite"] = "relais";
    a.serveur.configuration()["adresse_relais"] = a.serveur.boitier().adresse;
    a.serveur.configuration()["empreinte_certificat_relais"] = a.serveur.boitier().empreinte;
    a.demarrer();
    a.lier("caisse");
    ASSERT_TRUE(a.allerA("/connexion"));

    // Restart with a relay box that never answers: the configuration comes from the server.
    a.serveur.scripter("GET", "/v1/appareils/configuration", essai::Script::avecPanne(essai::Panne::Suspendre),
                       essai::Cote::Relais);
    a.serveur.oublierRequetes();
    QElapsedTimer chrono;
    chrono.start();
    a.demarrer();
    ASSERT_TRUE(essai::attendreQue(
        [&] { return !a.serveur.requetes("GET", "/v1/appareils/configuration").empty() && pretDe(a.appli()); }));
    // The box's head limit, and not much more: the server answers at once.
    EXPECT_GE(chrono.elapsed(), 2000);
    EXPECT_LT(chrono.elapsed(), 2000 + 1500);
    ASSERT_TRUE(a.allerA("/connexion"));
    EXPECT_EQ(a.serveur.requetes("GET", "/v1/appareils/configuration", essai::Cote::Relais).size(), 1u);
}


// What reaches the engine's hook or the container's handler while the application runs is an
// error toast; the hook in place before (here the harness's) still hears of it, and gets its place
// back when the application goes.
TEST(Application, UneErreurAuxFrontieresDevientUneAnnonce) {
    Banc a;
    a.demarrer();
    const Annonces annonces = annoncesDe(*a.conteneur);
    const size_t avant = annonces.liste().size();
    moteur::signalerErreur(std::make_exception_ptr(std::runtime_error("minuterie")));
    ASSERT_EQ(annonces.liste().size(), avant + 1);
    EXPECT_EQ(annonces.liste().front()->type, TypeAnnonce::erreur);
    EXPECT_EQ(annonces.liste().front()->texte, "Une erreur est survenue.");
    a.conteneur->lancer([]() -> QCoro::Task<> {
        throw std::runtime_error("tâche");
        co_return;
    }());
    a.t.pomper();
    EXPECT_EQ(annonces.liste().front()->texte, "Une erreur est survenue.");
    EXPECT_EQ(a.t.erreurs, (std::vector<std::string>{"minuterie", "tâche"}));

    a.arreter();
    a.t.erreurs.clear();
    const size_t apres = annonces.liste().size();
    moteur::signalerErreur(std::make_exception_ptr(std::runtime_error("après")));
    EXPECT_EQ(annonces.liste().size(), apres);
    EXPECT_EQ(a.t.erreurs, std::vector<std::string>{"après"});
    a.t.avancer(Annonces::duree);
}
