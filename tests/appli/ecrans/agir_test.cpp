// The action runner against the fake venue server: which codes each level asks, how the codes
// travel, the second pass for an approval, offline behaviour, the inactivity lock and the outcome's
// announcements.
#include "lieu_essai.h"

#include "noyau/canonique.h"
#include "serveur/certificats.h"

#include "noyau/impression/imprimante.h"
#include "noyau/impression/liste_imprimantes.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <cctype>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace essai_agir;

namespace {

// Every text value anywhere in `j`.
void textes(const Json& j, std::vector<std::string>& sortie) {
    if (j.is_string()) sortie.push_back(j.get<std::string>());
    if (j.is_structured())
        for (const auto& v : j)
            textes(v, sortie);
}

bool contientTexte(const Json& j, const std::string& valeur) {
    std::vector<std::string> tous;
    textes(j, tous);
    return std::find(tous.begin(), tous.end(), valeur) != tous.end();
}

} // namespace

// What the dialog asks, by level, role and options: the author's code, then a manager's choice.
TEST(Agir, CodesDemandesSelonLeNiveau) {
    struct Cas {
        const char* type;
        const char* membre;
        const char* pin;
        OptionsAgir options;
        bool codeAuteur;
        bool choixValidateur;
    };
    const Cas cas[] = {
        {"commande.envoyer", "m-awa", "2468", {}, false, false},
        {"commande.envoyer", "m-awa", "2468", {.toujoursCode = true}, true, false},
        {"caisse.ouvrir", "m-awa", "2468", {}, true, false},
        {"ligne.annuler", "m-awa", "2468", {}, true, true},
        {"ligne.annuler", "m-koffi", "1357", {}, true, false},
        {"ligne.annuler", "m-ines", "5173", {.sansValidateur = true}, true, false},
        {"caisse.cloturer", "m-ines", "5173", {}, true, false},
        {"caisse.cloturer", "m-ines", "5173", {.avecValidateur = true}, true, true},
        {"paiement.enregistrer", "m-awa", "2468", {}, false, false},
        {"paiement.enregistrer", "m-awa", "2468", {.avecValidateur = true}, true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.type) + " par " + c.membre);
        Lieu lieu;
        lieu.connecter(c.membre, c.pin);
        const std::string nom = lieu.membre(c.membre).nom();
        auto suivi = lieu.agir(c.type, Json::object(), c.options);
        EXPECT_EQ(lieu.affiche("Code de " + nom), c.codeAuteur);
        if (c.codeAuteur) {
            EXPECT_TRUE(lieu.affiche("Confirmez avec votre code"));
            lieu.code(c.pin);
        }
        EXPECT_EQ(lieu.affiche("Il faut l’accord d’un gérant ou du patron :"), c.choixValidateur);
        if (c.choixValidateur) {
            // The managers, the author excepted.
            EXPECT_NE(lieu.t.parCle("validateur-m-koffi"), nullptr);
            EXPECT_NE(lieu.t.parCle("validateur-m-rose"), nullptr);
            EXPECT_EQ(lieu.t.parCle("validateur-m-ines"), nullptr);
            lieu.t.revenir();
            ASSERT_TRUE(lieu.finir(*suivi));
            EXPECT_FALSE(suivi->resultat.has_value());
            EXPECT_TRUE(lieu.operationsRecues().empty());
            continue;
        }
        ASSERT_TRUE(lieu.finir(*suivi)) << "pas de fin";
        ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
        EXPECT_EQ(suivi->resultat->resultat, IssueOperation::acceptee);
        const auto recues = lieu.operationsRecues();
        ASSERT_EQ(recues.size(), 1u);
        const Json corps = recues[0].json();
        const Json enveloppe = corps["operations"][0];
        EXPECT_EQ(enveloppe["auteur"], c.membre);
        const Json preuves = corps["preuves"];
        if (c.codeAuteur)
            EXPECT_EQ(preuves[enveloppe["id"].get<std::string>()], (Json{{"pin_auteur", c.pin}}));
        else
            EXPECT_EQ(preuves, Json::object());
        EXPECT_TRUE(lieu.t.erreurs.empty());
    }
}

// Both codes travel only as proofs of the one envelope; the dialog flag is up while it is shown.
TEST(Agir, PinEtValidateurEnPreuvesSeulement) {
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    const int64_t version = lieu.equipe().etat().version;
    auto suivi =
        lieu.agir("ligne.annuler", Json{{"ligne", "l-1"}, {"motif", "Erreur de saisie"}},
                  {.titre = "Annuler la ligne", .description = "Poulet braisé", .succes = "Ligne annulée."});
    EXPECT_TRUE(lieu.affiche("Annuler la ligne"));
    EXPECT_TRUE(lieu.affiche("Poulet braisé"));
    EXPECT_TRUE(lieu.equipe().dialogueOuvert());
    lieu.code("2468");
    lieu.t.taper(lieu.t.parCle("validateur-m-koffi"));
    lieu.code("1357");
    ASSERT_TRUE(lieu.finir(*suivi));
    EXPECT_FALSE(lieu.equipe().dialogueOuvert());
    ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
    EXPECT_EQ(suivi->resultat->resultat, IssueOperation::acceptee);
    EXPECT_TRUE(lieu.t.routes().empty());

    const auto recues = lieu.operationsRecues();
    ASSERT_EQ(recues.size(), 1u);
    const Json corps = recues[0].json();
    ASSERT_EQ(corps["operations"].size(), 1u);
    const Json enveloppe = corps["operations"][0];
    const std::string id = enveloppe["id"];
    EXPECT_EQ(enveloppe["auteur"], "m-awa");
    EXPECT_EQ(enveloppe["validateur"], "m-koffi");
    EXPECT_EQ(corps["preuves"], (Json{{id, {{"pin_auteur", "2468"}, {"pin_validateur", "1357"}}}}));
    for (const char* pin : {"2468", "1357"}) {
        EXPECT_FALSE(contientTexte(enveloppe, pin)) << pin;
        EXPECT_EQ(canonique::canonique(enveloppe).find(pin), std::string::npos) << pin;
    }
    EXPECT_EQ(lieu.serveur.operationsAppliquees().size(), 1u);
    EXPECT_EQ(lieu.toasts.back(), std::make_pair(TypeAnnonce::succes, std::string("Ligne annulée.")));
    EXPECT_GT(lieu.equipe().etat().version, version);
}

// A refusal "validateur_requis" asks a manager once, without the author's code again; the second
// answer is final.
TEST(Agir, ValidateurRequisDemandeUneSeuleFois) {
    for (const bool refuseEncore : {false, true}) {
        SCOPED_TRACE(refuseEncore ? "refusé deux fois" : "accepté au second envoi");
        Lieu lieu;
        lieu.connecter("m-awa", "2468");
        if (refuseEncore)
            lieu.serveur.scripterOperation(
                "ligne.remise",
                Json{{"resultat", "refusee"}, {"code", "validateur_requis"}, {"message", "Non."}});
        else
            lieu.serveur.exigerValidateur("caisse.ouvrir");
        const char* type = refuseEncore ? "ligne.remise" : "caisse.ouvrir";
        auto suivi = lieu.agir(type, Json::object(), {.sansValidateur = true});
        lieu.code("2468");
        ASSERT_TRUE(
            lieu.attendre([&] { return lieu.affiche("Il faut l’accord d’un gérant ou du patron :"); }));
        lieu.t.avancer(300ms); // the first dialog fades out
        EXPECT_EQ(lieu.t.routes().size(), 1u);
        EXPECT_FALSE(lieu.affiche("Code de Awa Diallo"));
        lieu.t.taper(lieu.t.parCle("validateur-m-rose"));
        lieu.code("3690");
        ASSERT_TRUE(lieu.finir(*suivi));
        ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
        EXPECT_TRUE(lieu.t.routes().empty()) << "une troisième demande de code";

        const auto recues = lieu.operationsRecues();
        ASSERT_EQ(recues.size(), 2u);
        const Json second = recues[1].json();
        const std::string id = second["operations"][0]["id"];
        EXPECT_EQ(second["operations"][0]["validateur"], "m-rose");
        EXPECT_EQ(second["preuves"][id], (Json{{"pin_auteur", "2468"}, {"pin_validateur", "3690"}}));
        if (refuseEncore) {
            EXPECT_EQ(suivi->resultat->resultat, IssueOperation::refusee);
            EXPECT_EQ(lieu.toasts.back(),
                      std::make_pair(TypeAnnonce::erreur,
                                     std::string("Il faut le code d’un gérant ou du patron.")));
        } else {
            EXPECT_EQ(suivi->resultat->resultat, IssueOperation::acceptee);
        }
    }
}

// No code asked at first (level "aucune|pin+validateur"): the approval comes alone.
TEST(Agir, ValidateurRequisSansCodeDAuteur) {
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    lieu.serveur.exigerValidateur("paiement.enregistrer");
    auto suivi = lieu.agir("paiement.enregistrer", Json{{"moyen", "mtn_momo"}, {"montant", 4500}});
    ASSERT_TRUE(lieu.attendre([&] { return lieu.affiche("Il faut l’accord d’un gérant ou du patron :"); }));
    lieu.t.taper(lieu.t.parCle("validateur-m-koffi"));
    lieu.code("1357");
    ASSERT_TRUE(lieu.finir(*suivi));
    ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
    EXPECT_EQ(suivi->resultat->resultat, IssueOperation::acceptee);
    const Json second = lieu.operationsRecues().back().json();
    const std::string id = second["operations"][0]["id"];
    EXPECT_EQ(second["preuves"][id], (Json{{"pin_validateur", "1357"}}));
}

// Each outcome's toast; the owner's remote approval is information, not an error.
TEST(Agir, AnnoncesSelonLeResultat) {
    struct Cas {
        Json resultat;
        std::optional<std::string> succes;
        std::optional<std::pair<TypeAnnonce, std::string>> toast;
    };
    const Cas cas[] = {
        {Json{{"resultat", "acceptee"}}, std::nullopt, std::nullopt},
        {Json{{"resultat", "acceptee"}}, "Commande envoyée.",
         std::pair{TypeAnnonce::succes, "Commande envoyée."}},
        {Json{{"resultat", "a_verifier"}}, std::nullopt,
         std::pair{TypeAnnonce::attention, "Enregistré. Le patron verra ce point « à vérifier »."}},
        {Json{{"resultat", "a_verifier"}}, "Remise faite",
         std::pair{TypeAnnonce::attention, "Remise faite. Le patron verra ce point « à vérifier »."}},
        {Json{{"resultat", "transmise"}}, std::nullopt,
         std::pair{TypeAnnonce::info, "Transmis au boîtier du restaurant."}},
        {Json{{"resultat", "refusee"}, {"code", "validation_patron_demandee"}}, std::nullopt,
         std::pair{TypeAnnonce::info, "Demande envoyée au patron : il valide depuis son téléphone."}},
        {Json{{"resultat", "refusee"}, {"code", "plat_epuise"}, {"message", "Autre texte."}}, std::nullopt,
         std::pair{TypeAnnonce::erreur, "Ce plat est épuisé."}},
        {Json{{"resultat", "refusee"}, {"code", "inconnu"}, {"message", "Le texte du serveur."}},
         std::nullopt, std::pair{TypeAnnonce::erreur, "Le texte du serveur."}},
    };
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.resultat.dump());
        lieu.serveur.scripterOperation("commande.envoyer", c.resultat);
        const size_t avant = lieu.toasts.size();
        auto suivi = lieu.agir("commande.envoyer", Json::object(), {.succes = c.succes});
        ASSERT_TRUE(lieu.finir(*suivi));
        ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
        EXPECT_EQ(nomIssue(suivi->resultat->resultat), c.resultat["resultat"].get<std::string>());
        if (c.toast) {
            ASSERT_EQ(lieu.toasts.size(), avant + 1);
            EXPECT_EQ(lieu.toasts.back(), *c.toast);
        } else {
            EXPECT_EQ(lieu.toasts.size(), avant);
        }
    }
}

// Offline: actions without code are kept and replayed in order when the network returns; an action
// that needs a code is refused at once and not kept.
TEST(Agir, HorsLigneGardeOuRefuse) {
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    lieu.serveur.arreter(essai::Cote::Serveur);

    std::vector<std::string> ids;
    for (const char* table : {"T1", "T2"}) {
        auto suivi = lieu.agir("commande.envoyer", Json{{"table", table}});
        ASSERT_TRUE(lieu.finir(*suivi));
        ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
        EXPECT_EQ(suivi->resultat->resultat, IssueOperation::en_file);
        ids.push_back(suivi->resultat->id);
        EXPECT_EQ(lieu.toasts.back(),
                  std::make_pair(TypeAnnonce::info,
                                 std::string("Gardé sur cet appareil : envoyé au retour du réseau.")));
    }

    auto avecCode = lieu.agir("caisse.ouvrir", Json{{"fond", 20000}});
    lieu.code("2468");
    ASSERT_TRUE(lieu.finir(*avecCode));
    EXPECT_FALSE(avecCode->resultat.has_value()) << avecCode->echec;
    EXPECT_EQ(
        lieu.toasts.back(),
        std::make_pair(
            TypeAnnonce::erreur,
            std::string("Pas de réseau : cette action demande un code, elle sera possible dès son retour.")));
    auto& base = *lieu.conteneur->lire(baseProvider);
    const auto tete = lieu.attendreTache(base.premiere());
    ASSERT_TRUE(tete.has_value());
    EXPECT_EQ(tete->idOperation, ids[0]);

    // The network returns: the staff session's tick replays the queue, oldest first; the action that
    // needed a code was not kept.
    lieu.serveur.demarrer(essai::Cote::Serveur);
    ASSERT_TRUE(lieu.attendre(
        [&] {
            lieu.t.avancer(1s);
            return lieu.serveur.operationsAppliquees().size() >= 2;
        },
        30000));
    const auto& appliquees = lieu.serveur.operationsAppliquees();
    ASSERT_EQ(appliquees.size(), 2u);
    EXPECT_EQ(appliquees[0]["id"], ids[0]);
    EXPECT_EQ(appliquees[1]["id"], ids[1]);
    // The last answer reached the server before the device removed the entry.
    bool vide = false;
    for (int i = 0; i < 200 && !vide; ++i)
        vide = !lieu.attendreTache(base.premiere()).has_value();
    EXPECT_TRUE(vide);
}

// The device's clock is behind, so the server's certificate is not valid yet: the network is up.
// An action without code is kept on the device, an action with a code is not, and both tell the
// staff to set the date, not to wait for the network. Once the date is right the queue goes.
TEST(Agir, DateFausseLeDitAuLieuDuReseau) {
    const std::string kHorloge =
        "La date ou l’heure de cet appareil est fausse : corrigez-la pour que les commandes partent.";
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    lieu.serveur.presenterCertificat(essai::Cote::Serveur, essai::certificats().serveurDeDemain);

    auto sansCode = lieu.agir("commande.envoyer", Json{{"table", "T1"}});
    ASSERT_TRUE(lieu.finir(*sansCode));
    ASSERT_TRUE(sansCode->resultat.has_value()) << sansCode->echec;
    EXPECT_EQ(sansCode->resultat->resultat, IssueOperation::en_file);
    EXPECT_EQ(lieu.toasts.back(), std::make_pair(TypeAnnonce::info, "Gardé sur cet appareil. " + kHorloge));

    auto avecCode = lieu.agir("caisse.ouvrir", Json{{"fond", 20000}});
    lieu.code("2468");
    ASSERT_TRUE(lieu.finir(*avecCode));
    EXPECT_FALSE(avecCode->resultat.has_value()) << avecCode->echec;
    EXPECT_EQ(lieu.toasts.back(), std::make_pair(TypeAnnonce::erreur, kHorloge));

    lieu.serveur.presenterCertificat(essai::Cote::Serveur, essai::certificats().serveur);
    ASSERT_TRUE(lieu.attendre(
        [&] {
            lieu.t.avancer(1s);
            return !lieu.serveur.operationsAppliquees().empty();
        },
        30000));
    ASSERT_EQ(lieu.serveur.operationsAppliquees().size(), 1u);
    EXPECT_EQ(lieu.serveur.operationsAppliquees()[0]["id"], sansCode->resultat->id);
}

// An answer lost: the staff read that the action waits for its answer, not that it failed; after a
// restart, the same action from a form opened anew sends the first envelope again, finds it
// recorded, and says so instead of doing it twice.
TEST(Agir, SansReponseLActionAttendEtNeCompteQuUneFois) {
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    lieu.serveur.scripter("POST", "/v1/operations", essai::Script::avecPanne(essai::Panne::CouperAvantTete));
    const auto ouvrir = [&] {
        auto suivi = lieu.agir("caisse.ouvrir", Json{{"fond", 20000}},
                               OptionsAgir{.action = Operations::nouvelleAction()});
        lieu.code("2468");
        EXPECT_TRUE(lieu.finir(*suivi));
        EXPECT_FALSE(suivi->resultat.has_value()) << suivi->echec;
    };
    ouvrir();
    EXPECT_EQ(lieu.toasts.back(),
              std::make_pair(TypeAnnonce::attention,
                             std::string("Sans réponse pour l’instant : cette action est peut-être déjà faite. "
                                         "Réessayez : elle ne comptera qu’une fois.")));

    lieu.serveur.effacerScripts();
    lieu.arreter();
    lieu.demarrer();
    lieu.connecter("m-awa", "2468");
    ouvrir();
    EXPECT_EQ(lieu.toasts.back(),
              std::make_pair(TypeAnnonce::attention,
                             std::string("Une action restée sans réponse vient d’être enregistrée. Vérifiez "
                                         "l’écran, puis recommencez si besoin.")));
    EXPECT_EQ(lieu.serveur.operationsAppliquees().size(), 1u);
}

// While the code dialog is open the screen never locks; once it closes, the idle time counts again.
TEST(Agir, PasDeVerrouPendantLeDialogue) {
    Lieu lieu("caisse");
    lieu.connecter("m-awa", "2468");
    auto suivi = lieu.agir("caisse.ouvrir", Json{{"fond", 10000}});
    ASSERT_TRUE(lieu.affiche("Code de Awa Diallo"));
    for (int i = 0; i < 30; ++i)
        lieu.t.avancer(5s);
    EXPECT_FALSE(lieu.equipe().etat().verrouille);
    lieu.t.revenir();
    ASSERT_TRUE(lieu.finir(*suivi));
    EXPECT_FALSE(suivi->resultat.has_value());
    EXPECT_FALSE(lieu.equipe().dialogueOuvert());
    lieu.t.avancer(5s);
    lieu.t.avancer(5s);
    EXPECT_TRUE(lieu.equipe().etat().verrouille);
}

// A 401 on the direct post signs the member out and is announced; nothing is returned.
TEST(Agir, SessionExpireeALEnvoi) {
    Lieu lieu;
    lieu.connecter("m-awa", "2468");
    lieu.serveur.expirerMembres();
    auto suivi = lieu.agir("caisse.ouvrir", Json{{"fond", 5000}});
    lieu.code("2468");
    ASSERT_TRUE(lieu.finir(*suivi));
    EXPECT_FALSE(suivi->resultat.has_value()) << suivi->echec;
    EXPECT_FALSE(lieu.equipe().etat().membre.has_value());
    EXPECT_EQ(lieu.toasts.back(), std::make_pair(TypeAnnonce::erreur, std::string("Session expirée.")));
}

// On a kitchen screen nobody is signed in: no dialog, no author, whatever the level.
TEST(Agir, SansMembreAucunCode) {
    Lieu lieu("cuisine");
    lieu.serveur.scripterOperation("ligne.annuler",
                                   Json{{"resultat", "refusee"}, {"code", "validateur_requis"}});
    auto suivi = lieu.agir("ligne.annuler", Json{{"ligne", "l-2"}});
    EXPECT_TRUE(lieu.t.routes().empty());
    ASSERT_TRUE(lieu.finir(*suivi));
    ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
    EXPECT_EQ(suivi->resultat->resultat, IssueOperation::refusee);
    EXPECT_TRUE(lieu.t.routes().empty());
    const auto recues = lieu.operationsRecues();
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_TRUE(recues[0].json()["operations"][0]["auteur"].is_null());
}

namespace {

// Whatever the process writes on its standard output and error while it lives.
class CaptureSortie {
public:
    CaptureSortie() {
        std::fflush(stdout);
        std::fflush(stderr);
        m_fichier = std::tmpfile();
        m_sortie = dup(1);
        m_erreur = dup(2);
        dup2(fileno(m_fichier), 1);
        dup2(fileno(m_fichier), 2);
    }
    ~CaptureSortie() { rendre(); }
    std::string texte() {
        rendre();
        std::string tout;
        std::rewind(m_fichier);
        char morceau[4096];
        while (const size_t n = std::fread(morceau, 1, sizeof morceau, m_fichier))
            tout.append(morceau, n);
        return tout;
    }

private:
    void rendre() {
        if (m_sortie < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_sortie, 1);
        dup2(m_erreur, 2);
        close(m_sortie);
        close(m_erreur);
        m_sortie = m_erreur = -1;
    }
    std::FILE* m_fichier = nullptr;
    int m_sortie = -1, m_erreur = -1;
};

// Where `code` stands as a token of its own in `octets` (not inside a longer run of letters and
// digits such as an id, a signature or a time stamp).
int occurrences(const QByteArray& octets, const std::string& code) {
    int n = 0;
    const auto isole = [&](qsizetype i) {
        return i < 0 || i >= octets.size() || !std::isalnum(uchar(octets[i]));
    };
    for (qsizetype i = octets.indexOf(code.c_str()); i >= 0; i = octets.indexOf(code.c_str(), i + 1))
        if (isole(i - 1) && isole(i + qsizetype(code.size()))) ++n;
    return n;
}

} // namespace

// A whole shift with codes leaves them nowhere: not in the database's files, not in secure storage,
// not in anything the program prints.
TEST(Agir, AucunCodeNeResteApresUnService) {
    const std::vector<std::string> codes = {"2468", "1357"};
    CaptureSortie capture;
    std::map<QString, QByteArray> fichiers;
    {
        Lieu lieu;
        lieu.connecter("m-awa", "2468");
        auto ouverture = lieu.agir("caisse.ouvrir", Json{{"fond", 15000}});
        lieu.code("2468");
        ASSERT_TRUE(lieu.finir(*ouverture));
        auto annulation = lieu.agir("ligne.annuler", Json{{"ligne", "l-9"}});
        lieu.code("2468");
        lieu.t.taper(lieu.t.parCle("validateur-m-koffi"));
        lieu.code("1357");
        ASSERT_TRUE(lieu.finir(*annulation));
        ASSERT_TRUE(annulation->resultat.has_value());
        EXPECT_EQ(annulation->resultat->resultat, IssueOperation::acceptee);
        // One more kept on the device while offline, so the queue holds a signed envelope.
        lieu.serveur.arreter(essai::Cote::Serveur);
        auto commande = lieu.agir("commande.envoyer", Json{{"table", "T4"}});
        ASSERT_TRUE(lieu.finir(*commande));
        lieu.serveur.demarrer(essai::Cote::Serveur);
        lieu.attendreTache(lieu.equipe().deconnecter());
        EXPECT_FALSE(lieu.equipe().etat().membre.has_value());

        const QDir dossier(lieu.dossier.path());
        for (const QFileInfo& f : dossier.entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile fichier(f.absoluteFilePath());
            ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
            fichiers[f.fileName()] = fichier.readAll();
        }
    }
    const std::string sortie = capture.texte();
    if (HasFailure()) std::fwrite(sortie.data(), 1, sortie.size(), stdout); // what the test itself printed
    ASSERT_TRUE(fichiers.count("brasto.sqlite"));
    ASSERT_TRUE(fichiers.count(moteur::StockageFichier::nomFichier));
    // The database does hold the queued envelope (the search below would find a code there).
    EXPECT_TRUE(std::any_of(fichiers.begin(), fichiers.end(),
                            [](const auto& f) { return f.second.contains("commande.envoyer"); }));
    for (const std::string& code : codes) {
        for (const auto& [nom, octets] : fichiers)
            EXPECT_EQ(occurrences(octets, code), 0) << code << " dans " << nom.toStdString();
        EXPECT_EQ(occurrences(QByteArray::fromStdString(sortie), code), 0) << code << " dans la sortie";
    }
}

// Cash moved (even kept on the device) opens the drawer; a refused cash payment does not.
TEST(Agir, TiroirQuandLesEspecesBougent) {
    Lieu lieu;
    QTcpServer imprimante;
    ASSERT_TRUE(imprimante.listen(QHostAddress::LocalHost));
    QByteArray recu;
    QObject::connect(&imprimante, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = imprimante.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, [&recu, s] { recu += s->readAll(); });
    });
    impression::Imprimante tiroir;
    tiroir.nom = "Caisse";
    tiroir.adresse = "127.0.0.1";
    tiroir.port = imprimante.serverPort();
    tiroir.usages = {impression::Usage::caisse};
    tiroir.tiroir = true;
    auto& base = *lieu.conteneur->lire(baseProvider);
    lieu.attendreTache(
        base.poserReglage(impression::ListeImprimantes::cleReglage, impression::texteImprimantes({tiroir})));
    lieu.connecter("m-ines", "5173");
    const QByteArray coup("\x1b\x70\x00\x19\xfa", 5);

    lieu.serveur.scripterOperation("paiement.enregistrer",
                                   Json{{"resultat", "refusee"}, {"code", "deja_paye"}});
    auto refuse = lieu.agir("paiement.enregistrer", Json{{"moyen", "especes"}, {"montant", 3000}});
    ASSERT_TRUE(lieu.finir(*refuse));
    EXPECT_EQ(refuse->resultat->resultat, IssueOperation::refusee);
    lieu.attendre([] { return false; }, 300);
    EXPECT_TRUE(recu.isEmpty());

    lieu.serveur.arreter(essai::Cote::Serveur);
    auto garde = lieu.agir("paiement.enregistrer", Json{{"moyen", "especes"}, {"montant", 3000}});
    ASSERT_TRUE(lieu.finir(*garde));
    EXPECT_EQ(garde->resultat->resultat, IssueOperation::en_file);
    EXPECT_TRUE(lieu.attendre([&] { return recu == coup; })) << recu.toHex().toStdString();
}
