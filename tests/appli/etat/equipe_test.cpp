// The staff session: members, sign-in, inactivity lock, realtime channel and refresh tick.
#include "etat_essai.h"

#include "noyau/operations.h"
#include "appli/noyau/client_compte.h"
#include "commun/horloge_essai.h"
#include "serveur/certificats.h"

using essai::attendre;
using essai::attendreQue;
using essai::Cote;
using essai::EtatEssai;
using essai::Script;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPinCaissier = "4827";

class Equipe : public EtatEssai {
protected:
    Equipe() {
        serveur.ajouterMembre(Json{{"id", "m-1"}, {"nom_affiche", "Awa"}, {"role", "caissier"}}, kPinCaissier,
                              Json{{"encaisser", true}, {"annuler", "oui"}});
        serveur.ajouterMembre(Json{{"id", "m-2"}, {"nom_affiche", "Koffi"}, {"role", "serveur"}}, "1111");
    }
    // A device of this type, ready, with its staff session built.
    void pretA(const std::string& type) {
        appairer(type);
        (void)etatEquipe();
        demarrer();
        ASSERT_TRUE(pretDe(etatAppli()));
        ASSERT_TRUE(attendreQue([&] { return etatEquipe().membres.size() == 2; }));
    }
    Membre membre(const std::string& id) {
        for (const Membre& m : etatEquipe().membres)
            if (m.id() == id) return m;
        throw std::runtime_error("membre inconnu");
    }
    std::optional<std::string> connecter(const std::string& id, const std::string& pin) {
        return attendre(equipe().connecter(membre(id), pin));
    }
};

TEST_F(Equipe, LesMembresSontLusUneFoisLAppareilPretEtGardesPourLeHorsLigne) {
    pretA("caisse");
    const auto lectures = serveur.requetes("GET", "/v1/equipe/membres");
    ASSERT_FALSE(lectures.empty());
    for (const auto& r : lectures)
        EXPECT_EQ(r.entete("Authorization").toStdString(), "Bearer " + jeton);
    EXPECT_EQ(membre("m-1").nom(), "Awa");

    // Next start without network: the configuration and the members come from the device.
    conteneur = std::make_unique<moteur::Conteneur>();
    serveur.arreter(Cote::Serveur);
    (void)etatEquipe();
    demarrer();
    EXPECT_TRUE(attendreQue([&] { return etatEquipe().membres.size() == 2; }));
}

// A member the owner adds while the device waits on its sign-in list shows there without a restart:
// the list is read again while nobody is signed in, and at once when a member signs out.
TEST_F(Equipe, LaListeSuitLEquipeDuLieu) {
    pretA("caisse");
    serveur.ajouterMembre(Json{{"id", "m-3"}, {"nom_affiche", "Mariam"}, {"role", "caissier"}}, "7788");
    avancer(30s); // the list is read again every 30 s
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().membres.size() == 3; }));
    EXPECT_EQ(membre("m-3").nom(), "Mariam");
    EXPECT_EQ(connecter("m-3", "7788"), std::nullopt);

    // Not read while a member works; read again as soon as they sign out.
    serveur.ajouterMembre(Json{{"id", "m-4"}, {"nom_affiche", "Sèna"}, {"role", "caissier"}}, "6789");
    const size_t lectures = serveur.requetes("GET", "/v1/equipe/membres").size();
    avancer(30s); // the list is read again every 30 s
    EXPECT_EQ(serveur.requetes("GET", "/v1/equipe/membres").size(), lectures);
    EXPECT_EQ(etatEquipe().membres.size(), 3u);
    attendre(equipe().deconnecter());
    EXPECT_TRUE(attendreQue([&] { return etatEquipe().membres.size() == 4; }));
}

TEST_F(Equipe, ConnexionJusteFausseBloqueeEtSansReseau) {
    pretA("caisse");
    EXPECT_EQ(connecter("m-1", "0000"), "Code incorrect.");
    EXPECT_FALSE(etatEquipe().membre);
    EXPECT_FALSE(api().jetonMembre());

    EXPECT_EQ(connecter("m-1", kPinCaissier), std::nullopt);
    ASSERT_TRUE(etatEquipe().membre);
    EXPECT_EQ(etatEquipe().membre->id(), "m-1");
    EXPECT_EQ(etatEquipe().droits, (std::map<std::string, bool>{{"annuler", false}, {"encaisser", true}}));
    EXPECT_FALSE(etatEquipe().verrouille);
    ASSERT_TRUE(api().jetonMembre());
    const std::string jetonMembre = *api().jetonMembre();

    attendre(equipe().deconnecter());
    EXPECT_FALSE(etatEquipe().membre);
    EXPECT_TRUE(etatEquipe().droits.empty());
    EXPECT_FALSE(api().jetonMembre());
    EXPECT_EQ(serveur.requetes("POST", "/v1/equipe/deconnexion").size(), 1u);

    for (int i = 0; i < 5; ++i)
        connecter("m-1", "9999");
    EXPECT_EQ(connecter("m-1", kPinCaissier), "Trop de codes faux : réessayez dans 5 minutes.");
    EXPECT_FALSE(etatEquipe().membre);

    serveur.scripter("POST", "/v1/equipe/connexion", Script::erreur(400, "autre", "Refus du serveur."));
    EXPECT_EQ(connecter("m-2", "1111"), "Refus du serveur.");
    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(connecter("m-2", "1111"), "Connexion impossible.");
    EXPECT_FALSE(etatEquipe().membre);

    // Neither the member token nor the device token reaches the database file.
    const QByteArray octets = octetsBase();
    ASSERT_FALSE(octets.isEmpty());
    EXPECT_FALSE(octets.contains(QByteArray::fromStdString(jetonMembre)));
    EXPECT_FALSE(octets.contains(QByteArray::fromStdString(jeton)));
}

// Signing in with the device's clock wrong, behind or a month ahead (the authority out of its dates
// too): the staff read that the date is to be set, not that the network is down; with the server out
// of reach meanwhile the clock is still what stops them. A network down alone keeps its own text
// (above).
TEST_F(Equipe, ConnexionAvecLaDateFausseLeDit) {
    const std::string kHorloge =
        "La date ou l’heure de cet appareil est fausse : corrigez-la pour que les commandes partent.";
    const essai::HorlogeA aLHeureDuSysteme(std::chrono::system_clock::now());
    pretA("caisse");
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeDemain);
    EXPECT_EQ(connecter("m-1", kPinCaissier), kHorloge);
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeLAutoriteEchue);
    EXPECT_EQ(connecter("m-1", kPinCaissier), kHorloge);
    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(connecter("m-1", kPinCaissier), kHorloge);
    EXPECT_FALSE(etatEquipe().membre);
}

TEST_F(Equipe, LaDeconnexionSeFaitMemeQuandLeServeurNeRepondPas) {
    pretA("telephone");
    ASSERT_EQ(connecter("m-2", "1111"), std::nullopt);
    serveur.arreter(Cote::Serveur);
    attendre(equipe().deconnecter());
    EXPECT_FALSE(etatEquipe().membre);
    EXPECT_FALSE(api().jetonMembre());
}

TEST_F(Equipe, VerrouillageApresInactiviteSelonLeTypeDAppareil) {
    struct Cas {
        const char* type;
        const char* membre;
        const char* pin;
        std::chrono::seconds limite;
    };
    for (const Cas cas : {Cas{"caisse", "m-1", kPinCaissier, 60s}, Cas{"telephone", "m-2", "1111", 120s}}) {
        SCOPED_TRACE(cas.type);
        conteneur = std::make_unique<moteur::Conteneur>();
        pretA(cas.type);
        ASSERT_EQ(connecter(cas.membre, cas.pin), std::nullopt);
        // Checked every 5 s: locked at the first check past the limit.
        avancer(cas.limite);
        EXPECT_FALSE(etatEquipe().verrouille);
        avancer(5s);
        EXPECT_TRUE(etatEquipe().verrouille);
        EXPECT_EQ(etatEquipe().membre->id(), cas.membre);

        // The right code unlocks; activity pushes the next lock back.
        ASSERT_EQ(connecter(cas.membre, cas.pin), std::nullopt);
        EXPECT_FALSE(etatEquipe().verrouille);
        avancer(cas.limite - 10s);
        equipe().activite();
        avancer(cas.limite - 10s);
        EXPECT_FALSE(etatEquipe().verrouille);
    }
}

TEST_F(Equipe, PasDeVerrouillageEnCuisineNiPendantUnDialogueDeCode) {
    pretA("cuisine");
    ASSERT_EQ(connecter("m-1", kPinCaissier), std::nullopt);
    avancer(300s, 5s);
    EXPECT_FALSE(etatEquipe().verrouille);

    conteneur = std::make_unique<moteur::Conteneur>();
    pretA("caisse");
    ASSERT_EQ(connecter("m-1", kPinCaissier), std::nullopt);
    equipe().poserDialogueOuvert(true);
    avancer(200s, 5s);
    EXPECT_FALSE(etatEquipe().verrouille);
    equipe().poserDialogueOuvert(false);
    avancer(5s);
    EXPECT_TRUE(etatEquipe().verrouille);

    // The member menu locks at once; nothing happens without a member.
    attendre(equipe().deconnecter());
    equipe().verrouiller();
    EXPECT_FALSE(etatEquipe().verrouille);
}

TEST_F(Equipe, DelaisDeReconnexion) {
    const std::pair<int, int> cas[] = {{0, 2}, {1, 2}, {2, 4}, {3, 6}, {5, 10}, {14, 28}, {15, 30}, {40, 30}};
    for (const auto& [echecs, secondes] : cas)
        EXPECT_EQ(EquipeNotifier::delaiReconnexion(echecs), secondes) << echecs;
}

class Canal : public Equipe {};

TEST_F(Canal, EnCuisineLeCanalSOuvreDesQueLAppareilEstPretEtChaqueMessageRelit) {
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel && serveur.clientsTempsReel() == 1; }));
    const auto ouverture = serveur.requetes("GET", "/v1/temps-reel/equipe").back();
    EXPECT_EQ(ouverture.entete("Authorization").toStdString(), "Bearer " + jeton);
    EXPECT_FALSE(ouverture.aEntete("X-Jeton-Membre"));

    const int64_t version = etatEquipe().version;
    serveur.pousser(Json{{"evenement", "connecte"}});
    serveur.pousser(Json{{"evenement", "commande"}});
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().version == version + 1; }));
    serveur.pousser(Json("pas un objet"));
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().version == version + 2; }));
    attendreQue([] { return false; }, 100);
    EXPECT_EQ(etatEquipe().version, version + 2);
}

TEST_F(Canal, SurUneCaisseLeCanalSuitLeMembreEtUneFermetureVoulueNEstPasUnePerte) {
    pretA("caisse");
    avancer(10s);
    EXPECT_EQ(ouvertures(), 0u);

    ASSERT_EQ(connecter("m-1", kPinCaissier), std::nullopt);
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    EXPECT_EQ(ouvertures(), 1u);
    EXPECT_TRUE(serveur.requetes("GET", "/v1/temps-reel/equipe").back().aEntete("X-Jeton-Membre"));

    // Sign-out closes the channel on purpose: nobody signed in, no reconnection.
    attendre(equipe().deconnecter());
    EXPECT_FALSE(etatEquipe().tempsReel);
    avancer(40s, 2s);
    EXPECT_EQ(ouvertures(), 1u);

    // A new sign-in replaces the channel once; the old one's end is not a loss.
    ASSERT_EQ(connecter("m-1", kPinCaissier), std::nullopt);
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    ASSERT_EQ(connecter("m-1", kPinCaissier), std::nullopt);
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel && serveur.clientsTempsReel() == 1; }));
    avancer(40s, 2s);
    EXPECT_EQ(ouvertures(), 3u);
    EXPECT_TRUE(etatEquipe().tempsReel);
}

// The channel trusts the relay box by the fingerprint of its certificate alone: a host whose
// certificate an authority of the device signed (the test authority) is refused when its fingerprint
// is not the box's, and receives nothing, not even the opening request with the tokens.
TEST_F(Canal, AvecUnBoitierLeCanalPasseParLuiSiSonCertificatALEmpreinteAttendue) {
    essai::ServeurFactice signe;
    struct Cas {
        const char* nom;
        std::string adresse;
        std::string empreinte;
        bool ouvert;
    };
    const Cas cas[] = {
        {"auto-signé, son empreinte", serveur.boitier().adresse, serveur.boitier().empreinte, true},
        {"auto-signé, autre empreinte", serveur.boitier().adresse, std::string(95, 'A'), false},
        {"signé par l’autorité, empreinte du boîtier", signe.url(), serveur.boitier().empreinte, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        conteneur = std::make_unique<moteur::Conteneur>();
        serveur.oublierRequetes();
        Json& configuration = serveur.configuration();
        configuration["autorite"] = "relais";
        configuration["adresse_relais"] = c.adresse;
        configuration["empreinte_certificat_relais"] = c.empreinte;
        pretA("cuisine");
        if (c.ouvert) {
            ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
            EXPECT_EQ(serveur.requetes("GET", "/v1/temps-reel/equipe", Cote::Relais).size(), 1u);
        } else {
            attendreQue([] { return false; }, 500);
            EXPECT_FALSE(etatEquipe().tempsReel);
            EXPECT_EQ(serveur.clientsTempsReel(), 0);
            EXPECT_TRUE(signe.requetes().empty());
        }
    }
}

// The device's clock behind: the channel's handshake refuses the server's certificate for its
// dates, and that alone tells that the date is wrong (no request of the API runs meanwhile); the
// channel that opens again once the date is right clears it.
TEST_F(Canal, UnCertificatRefusePourSesDatesDitQueLaDateEstFausse) {
    // The API's client counts its requests, and goes with the API.
    const auto client = std::make_shared<essai::ClientCompte>();
    FabriquesServices f = *conteneur->lire(fabriquesProvider);
    f.api = [this, client] {
        return std::shared_ptr<Api>(new Api(serveur.url(), client.get(), serveur.racines()),
                                    [client](Api* a) { delete a; });
    };
    poserFabriquesServices(*conteneur, f);
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    avancer(1s);
    const int requetes = client->requetes;
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeDemain);
    ASSERT_TRUE(attendreQue([&] { return !etatEquipe().tempsReel; }));
    avancer(2500ms, 250ms); // the channel tries again after 2 s
    EXPECT_TRUE(attendreQue([&] { return api().horlogeFausse(); }));
    EXPECT_EQ(client->requetes, requetes);

    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveur);
    avancer(4500ms, 250ms); // then after 4 s
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    EXPECT_FALSE(api().horlogeFausse());
}

// The clock a month ahead: the server's certificate and the authority that signed it are both out
// of their dates. The channel's tries and the queue sent at every tick all tell the same: the flag is
// set once and stays, and the order waits on the device.
TEST_F(Canal, HorlogeEnAvanceDUnMoisLeDrapeauTientSansBattre) {
    const essai::HorlogeA aLHeureDuSysteme(std::chrono::system_clock::now());
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    std::vector<bool> changements;
    const QObject ecoute; // the connection ends with the vector it fills
    QObject::connect(&api(), &Api::horlogeFausseChange, &ecoute, [&](bool v) { changements.push_back(v); });
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeLAutoriteEchue);
    ASSERT_TRUE(attendreQue([&] { return !etatEquipe().tempsReel; }));
    const Identite identite{pret().configuration.idEtablissement(), pret().appareil.id(), std::nullopt};
    const Resultat garde =
        attendre(pret().operations->executer(identite, "ticket.statut", Json{{"ticket", "t-1"}}));
    EXPECT_EQ(garde.resultat, IssueOperation::en_file);
    avancer(30s, 250ms);
    EXPECT_EQ(changements, std::vector<bool>{true});
    EXPECT_TRUE(attendre(base().premiere()).has_value());
    EXPECT_TRUE(serveur.operationsAppliquees().empty());

    // Failures that say nothing of the clock come between: the chain refused for more than its
    // dates (to the channel's handshake and to the queue's requests), then the server gone (its
    // connection refused, then the requests refused at once). The clock is still wrong: the flag
    // holds through them.
    for (const auto& certificat :
         {essai::certificats().echuDUneAutoriteInconnue, essai::certificats().echuPourUnAutreHote}) {
        serveur.presenterCertificat(Cote::Serveur, certificat);
        avancer(20s, 250ms);
    }
    EXPECT_EQ(changements, std::vector<bool>{true});
    serveur.arreter(Cote::Serveur);
    avancer(20s, 250ms);
    EXPECT_EQ(changements, std::vector<bool>{true});
    EXPECT_TRUE(attendre(base().premiere()).has_value());
}

TEST_F(Canal, ReconnexionApres2Puis4Puis6SecondesEtRemiseAZero) {
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    serveur.arreter(Cote::Serveur);
    ASSERT_TRUE(attendreQue([&] { return !etatEquipe().tempsReel; }));
    // Failed tries at 2 s and 2 + 4 s; the next one waits 6 s more.
    avancer(7s, 250ms);
    serveur.demarrer(Cote::Serveur);
    avancer(4500ms, 250ms);
    EXPECT_FALSE(etatEquipe().tempsReel);
    avancer(1000ms, 250ms);
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));

    // Connected again: the count starts over.
    serveur.arreter(Cote::Serveur);
    ASSERT_TRUE(attendreQue([&] { return !etatEquipe().tempsReel; }));
    serveur.demarrer(Cote::Serveur);
    avancer(1500ms, 250ms);
    EXPECT_FALSE(etatEquipe().tempsReel);
    avancer(750ms, 250ms);
    EXPECT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
}

// What changed while the channel was down was pushed to no one: the screens read again as soon as it
// opens again, not at the next 30-s tick (a kitchen board would miss the orders sent meanwhile).
TEST_F(Canal, RouvertApresUnePerteLesEcransRelisentAussitot) {
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    serveur.arreter(Cote::Serveur);
    ASSERT_TRUE(attendreQue([&] { return !etatEquipe().tempsReel; }));
    serveur.demarrer(Cote::Serveur);
    const int64_t version = etatEquipe().version;
    avancer(2s, 250ms); // the first try again, 2 s after the loss; the 5-s tick starts over from there
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    EXPECT_EQ(etatEquipe().version, version + 1);
}

TEST_F(Canal, LeTourRelitToutesLes30SecondesCanalOuvertEt5SecondesCanalFerme) {
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    const int64_t version = etatEquipe().version;
    avancer(29s, 1s);
    EXPECT_EQ(etatEquipe().version, version);
    avancer(1s);
    EXPECT_EQ(etatEquipe().version, version + 1);

    // A channel that never opens: the tick runs every 5 s.
    conteneur = std::make_unique<moteur::Conteneur>();
    serveur.scripter("GET", "/v1/temps-reel/equipe", Script::avecPanne(essai::Panne::Suspendre));
    pretA("bar");
    const int64_t depart = etatEquipe().version;
    avancer(10s, 1s);
    EXPECT_EQ(etatEquipe().version, depart + 2);
}

// A cut: the screens read again every 5 s from the loss on, and the tries to open the channel again
// (after 2 s, then 4, 6, 8 s more) never put the next reading off.
TEST_F(Canal, CanalCoupeLeTourGardeSonRythmeMalgreLesReconnexions) {
    pretA("cuisine");
    ASSERT_TRUE(attendreQue([&] { return etatEquipe().tempsReel; }));
    avancer(3s); // anywhere in the 30-s tick
    serveur.arreter(Cote::Serveur);
    ASSERT_TRUE(attendreQue([&] { return !etatEquipe().tempsReel; }));
    const int64_t coupure = horloge.monotoneMs();
    std::vector<int64_t> lectures;
    int64_t version = etatEquipe().version;
    while (horloge.monotoneMs() - coupure < 21'000) {
        avancer(250ms, 250ms);
        if (etatEquipe().version == version) continue;
        version = etatEquipe().version;
        lectures.push_back(horloge.monotoneMs() - coupure);
    }
    EXPECT_EQ(lectures, (std::vector<int64_t>{5000, 10000, 15000, 20000}));
}

TEST_F(Canal, LeTourRejoueLaFileEtAnnonceLesRefusDesOperationsRejouees) {
    const auto vues = suivreAnnonces();
    pretA("cuisine");
    const Pret etat = pret();
    const Identite identite{etat.configuration.idEtablissement(), etat.appareil.id(), std::nullopt};

    serveur.arreter(Cote::Serveur);
    const Resultat resultat =
        attendre(etat.operations->executer(identite, "ticket.statut", Json{{"ticket", "t-1"}}));
    EXPECT_EQ(resultat.resultat, IssueOperation::en_file);
    serveur.scripterOperation("ticket.statut", Json{{"resultat", "refusee"}, {"code", "etat_invalide"}});
    serveur.demarrer(Cote::Serveur);

    avancer(6s, 1s);
    ASSERT_TRUE(attendreQue([&] { return !vues->empty(); }));
    EXPECT_EQ(vues->at(0).type, TypeAnnonce::erreur);
    EXPECT_EQ(vues->at(0).texte, "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.");
    EXPECT_FALSE(attendre(base().premiere()));
}

// An order kept on a phone whose process then died: started again, nobody signs in, the network
// comes back, and the queue goes on its own, signed by its author; the channel stays closed.
TEST_F(Canal, SansPersonneDeConnecteLaFileGardeePartQuandMeme) {
    serveur.scripterOperation("ticket.statut", Json::object());
    pretA("telephone");
    serveur.arreter(Cote::Serveur);
    const Identite identite{pret().configuration.idEtablissement(), pret().appareil.id(), "m-2"};
    const Resultat garde = attendre(pret().operations->executer(identite, "ticket.statut", Json{{"ticket", "t-1"}}));
    ASSERT_EQ(garde.resultat, IssueOperation::en_file);

    conteneur = std::make_unique<moteur::Conteneur>(); // the same files, a new process
    (void)etatEquipe();
    demarrer();
    ASSERT_TRUE(pretDe(etatAppli()));
    serveur.demarrer(Cote::Serveur);
    avancer(6s, 1s);
    ASSERT_TRUE(attendreQue([&] { return serveur.operationsAppliquees().size() == 1; }));
    EXPECT_EQ(serveur.operationsAppliquees()[0]["id"], garde.id);
    EXPECT_TRUE(attendreQue([&] { return !attendre(base().premiere()).has_value(); }));
    EXPECT_FALSE(etatEquipe().membre.has_value());
    EXPECT_EQ(ouvertures(), 0u);
}

} // namespace
