// pilote-appareil --dossier D --url U --autorite F --code C --nom N [--membre ID --pin P]: one staff
// device, headless, run by the shift test as a process of its own. It is the application's state as
// a device runs it (start-up from its secure store, pairing, the staff session with its rhythm of
// queue replays, signed operations and their queue in its own SQLite file), with the screens left
// out: the test types on its standard input what a member would tap, one JSON object a line, and
// reads what the device says on its standard output, one JSON object a line.
//
//   in:  {"n": 1, "faire": "executer", "type": "...", "donnees": {...}, "pin": "1234", "action": "a-1"}
//   out: {"n": 1, "id": "<envelope id>", "resultat": "en_file", "code": ..., "debut_ms": T0, "fin_ms": T1}
//        or  {"n": 1, "erreur": "hors_ligne", "debut_ms": T0, "fin_ms": T1}
//        T0 and T1: when the device read the command and when it answered, in milliseconds of the
//        machine's monotonic clock (the same for every process), so the test can time the member's
//        wait whatever its own loop was doing meanwhile.
//   in:  {"n": 2, "faire": "etat"}
//   out: {"n": 2, "etat": "pret", "membre": "m-awa", "verrouille": false, "file": 0, "boitier": true,
//         "horloge_fausse": false, "bandeau": "Hors ligne."}
//        ("boitier": whether its API client goes to the venue's relay box first; "bandeau": the first
//        sentence of the staff banner, "" when none shows)
//   in:  {"n": 4, "faire": "lire", "chemin": "/ardoises"}
//   out: {"n": 4, "valeur": <the answer>}  or  {"n": 4, "erreur": "..."}
//        a read through the device's API client, as a screen makes it
//   in:  {"n": 3, "faire": "connecter", "membre": "m-chantal", "pin": "3456"}     out: {"n": 3, "ok": true}
//   in:  {"n": 5, "faire": "connecter_patron", "telephone": "+229 97 00 00 00", "mot_de_passe": "..."}
//   out: {"n": 5, "ok": true}  or  {"n": 5, "ok": false, "message": "..."}
//        the owner's sign-in, as "Je suis le patron" makes it; once in, the owner space is left again
//        (on this shared device its session is then signed out)
//   out: {"evenement": "pret", "appareil": "...", "annonces": ["..."]}, {"evenement": "refus", "id": "...", "code": "..."}
//        ("annonces": the texts of the toasts shown when the device became ready, newest first)
// With BRASTO_ARRET_ETAPE=<step> in its environment, the process ends itself (exit code 86) when its
// work reaches that marked step (noyau/etapes.h), as a kill at that point would end it.
#include "ecrans/commun/bandeau.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/horloge_fausse.h"
#include "etat/lectures.h"
#include "etat/patron.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "moteur/plateforme/stockage_fichier.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "noyau/erreur_api.h"
#include "noyau/etapes.h"
#include "noyau/operations.h"

#include <QCommandLineParser>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

struct OptionsPilote {
    std::string code, nom, membre, pin;
};

// On Linux the steady clock is CLOCK_MONOTONIC, one clock for every process of the machine.
int64_t millisecondesMonotones(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

void ecrireLigne(const Json& objet) {
    std::cout << objet.dump() << "\n" << std::flush;
}

class Pilote : public QObject {
public:
    Pilote(moteur::Conteneur& conteneur, OptionsPilote options) : m_conteneur(conteneur), m_options(std::move(options)) {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        auto* notificateur = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notificateur, &QSocketNotifier::activated, this, [this, notificateur] { lireEntree(notificateur); });
        m_taille = m_conteneur.ecouter(equipe::tailleFileProvider, [this](const auto& valeur) {
            if (const int64_t* taille = valeur.donnee()) m_file = *taille;
        });
        // Watched as the staff banner watches them: the wrong-date flag is looked at again while it
        // shows.
        m_horloge = m_conteneur.ecouter(horlogeFausseProvider, [](bool) {});
        m_enLigne = m_conteneur.ecouter(enLigneProvider, [](bool) {});
        m_conteneur.lancer(demarrer());
    }

private:
    // Start-up as the device does it: its pairing restored or made, then the member signed in, each
    // tried again while the network does not answer.
    QCoro::Task<> demarrer() {
        AppliNotifier& appli = m_conteneur.notifier(appliProvider);
        for (;;) {
            const EtatAppli& etat = m_conteneur.lire(appliProvider);
            if (std::holds_alternative<Pret>(etat)) break;
            if (std::holds_alternative<ALier>(etat)) {
                (void)co_await appli.lier(m_options.code, false, m_options.nom);
            } else if (std::holds_alternative<EnErreur>(etat)) {
                co_await appli.demarrer();
            }
            if (!std::holds_alternative<Pret>(m_conteneur.lire(appliProvider))) co_await QCoro::sleepFor(500ms);
        }
        const Pret& pret = *pretDe(m_conteneur.lire(appliProvider));
        m_refus = pret.operations->refus().ecouter([](const Resultat& r) {
            ecrireLigne({{"evenement", "refus"}, {"id", r.id}, {"code", r.code.value_or("")}});
        });
        EquipeNotifier& equipe = m_conteneur.notifier(equipe::equipeProvider);
        while (!m_options.membre.empty() && !equipe.etat().membre) {
            std::optional<Membre> membre;
            for (const Membre& m : equipe.etat().membres)
                if (m.id() == m_options.membre) membre = m;
            if (!membre) co_await equipe.chargerMembres();
            else if (!co_await equipe.connecter(*membre, m_options.pin)) break;
            co_await QCoro::sleepFor(500ms);
        }
        Json annonces = Json::array();
        for (const PtrAnnonce& a : annoncesDe(m_conteneur).liste()) annonces.push_back(a->texte);
        ecrireLigne({{"evenement", "pret"}, {"appareil", pret.appareil.id()}, {"annonces", std::move(annonces)}});
    }

    void lireEntree(QSocketNotifier* notificateur) {
        char tampon[4096];
        const ssize_t lu = ::read(STDIN_FILENO, tampon, sizeof tampon);
        if (lu == 0) {
            notificateur->setEnabled(false);
            QCoreApplication::quit(); // the test is gone
        }
        if (lu <= 0) return;
        m_tampon.append(tampon, static_cast<size_t>(lu));
        for (size_t fin; (fin = m_tampon.find('\n')) != std::string::npos;) {
            const Json commande = Json::parse(m_tampon.substr(0, fin), nullptr, false);
            m_tampon.erase(0, fin + 1);
            if (commande.is_object()) m_conteneur.lancer(traiter(commande));
        }
    }

    QCoro::Task<> traiter(Json commande) {
        Json reponse{{"n", commande.value("n", 0)}};
        const std::string faire = commande.value("faire", "");
        const Pret* pret = pretDe(m_conteneur.lire(appliProvider));
        EquipeNotifier& equipe = m_conteneur.notifier(equipe::equipeProvider);
        if (faire == "etat") {
            reponse["etat"] = pret ? "pret" : std::holds_alternative<ALier>(m_conteneur.lire(appliProvider)) ? "a_lier"
                                                                                                            : "autre";
            reponse["membre"] = equipe.etat().membre ? Json(equipe.etat().membre->id()) : Json();
            reponse["verrouille"] = equipe.etat().verrouille;
            reponse["dialogue"] = equipe.dialogueOuvert();
            reponse["file"] = m_file;
            reponse["boitier"] = m_conteneur.lire(apiProvider)->boitier().has_value();
            const bool horlogeFausse = m_conteneur.lire(horlogeFausseProvider);
            reponse["horloge_fausse"] = horlogeFausse;
            const auto bandeau = Bandeau::texte(m_conteneur.lire(enLigneProvider), m_file, Bandeau::parBoitier(pret),
                                                 horlogeFausse);
            reponse["bandeau"] = bandeau ? bandeau->first : "";
            ecrireLigne(reponse);
            co_return;
        }
        if (faire == "lire" && pret) {
            const std::shared_ptr<Api> api = m_conteneur.lire(apiProvider);
            try {
                reponse["valeur"] = co_await api->lire(commande.value("chemin", ""));
            } catch (const ErreurApi& e) {
                reponse["erreur"] = "api";
                reponse["code"] = e.code;
            } catch (const std::exception& e) {
                reponse["erreur"] = e.what();
            }
            ecrireLigne(reponse);
            co_return;
        }
        if (faire == "connecter" && pret) {
            // Another member takes the device over: the one signed in signs out first.
            std::optional<std::string> refus = "membre inconnu";
            if (equipe.etat().membre) co_await equipe.deconnecter();
            std::optional<Membre> membre;
            const auto chercher = [&] {
                for (const Membre& m : equipe.etat().membres)
                    if (m.id() == commande.value("membre", "")) membre = m;
            };
            chercher();
            if (!membre) {
                // The sign-in list as the screen shows it: the venue's, else the copy kept.
                co_await equipe.chargerMembres();
                chercher();
            }
            if (membre) refus = co_await equipe.connecter(*membre, commande.value("pin", ""));
            reponse["ok"] = !refus;
            if (refus) reponse["message"] = *refus;
            ecrireLigne(reponse);
            co_return;
        }
        if (faire == "connecter_patron") {
            PatronNotifier& patron = m_conteneur.notifier(patronProvider);
            const std::optional<std::string> refus = co_await patron.connecter(
                commande.value("telephone", ""), commande.value("mot_de_passe", ""));
            if (!refus) co_await patron.fermer();
            reponse["ok"] = !refus;
            if (refus) reponse["message"] = *refus;
            ecrireLigne(reponse);
            co_return;
        }
        if (faire != "executer" || !pret) {
            reponse["erreur"] = "pas_pret";
            ecrireLigne(reponse);
            co_return;
        }
        const auto debut = std::chrono::steady_clock::now();
        // As the action runner does: the signed-in member is the author, and the service is held for
        // the whole call.
        const std::shared_ptr<Operations> operations = pret->operations;
        Identite identite{pret->configuration.idEtablissement(), pret->appareil.id(), std::nullopt};
        if (equipe.etat().membre) identite.auteur = equipe.etat().membre->id();
        OptionsExecution options;
        if (commande.contains("pin")) options.pin = commande["pin"].get<std::string>();
        if (commande.contains("action")) options.action = commande["action"].get<std::string>();
        equipe.activite();
        try {
            const Resultat r = co_await operations->executer(identite, commande.value("type", ""),
                                                              commande.value("donnees", Json::object()), options);
            reponse["id"] = r.id;
            reponse["resultat"] = std::string(nomIssue(r.resultat));
            if (r.code) reponse["code"] = *r.code;
            if (r.etat) reponse["etat"] = *r.etat;
        } catch (const HorsLigne&) {
            reponse["erreur"] = "hors_ligne";
        } catch (const ErreurApi& e) {
            reponse["erreur"] = "api";
            reponse["code"] = e.code;
        } catch (const std::exception& e) {
            reponse["erreur"] = e.what();
        }
        reponse["debut_ms"] = millisecondesMonotones(debut);
        reponse["fin_ms"] = millisecondesMonotones(std::chrono::steady_clock::now());
        ecrireLigne(reponse);
    }

    moteur::Conteneur& m_conteneur;
    OptionsPilote m_options;
    std::string m_tampon;
    int64_t m_file = 0;
    moteur::Abonnement m_taille;
    moteur::Abonnement m_refus;
    moteur::Abonnement m_horloge;
    moteur::Abonnement m_enLigne;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser ligne;
    const QCommandLineOption dossier("dossier", "Dossier de l’appareil.", "D");
    const QCommandLineOption url("url", "Adresse du serveur.", "U");
    const QCommandLineOption autorite("autorite", "Autorité de test (PEM).", "F");
    const QCommandLineOption code("code", "Code de liaison.", "C");
    const QCommandLineOption nom("nom", "Nom de l’appareil.", "N");
    const QCommandLineOption membre("membre", "Membre à connecter.", "ID");
    const QCommandLineOption pin("pin", "Son code.", "P");
    ligne.addOptions({dossier, url, autorite, code, nom, membre, pin});
    ligne.process(app);

    const QString racine = QDir(ligne.value(dossier)).absolutePath();
    QDir().mkpath(racine);
    const std::string adresse = ligne.value(url).toStdString();
    const QList<QSslCertificate> racines = QSslCertificate::fromPath(ligne.value(autorite));
    FabriquesServices fabriques;
    fabriques.coffre = [racine] {
        return std::make_shared<CoffreSysteme>(std::make_unique<moteur::StockageFichier>(racine + "/coffre"));
    };
    fabriques.api = [adresse, racines] { return std::make_shared<Api>(adresse, nullptr, racines); };
    fabriques.apiPatron = [adresse, racines](QNetworkAccessManager* client) {
        return std::make_shared<Api>(adresse, client, racines);
    };
    fabriques.base = [racine] { return std::make_shared<BaseLocale>((racine + "/brasto.sqlite").toStdString()); };
    poserFabriquesServices(fabriques);
    // A process that ends itself at a marked step, as a kill there would end it: nothing after it runs.
    if (const QByteArray etape = qgetenv("BRASTO_ARRET_ETAPE"); !etape.isEmpty())
        etapes::poserArret([etape = etape.toStdString()](std::string_view atteinte) {
            if (atteinte == etape) ::_exit(86);
        });

    int code_retour = 0;
    {
        moteur::Conteneur conteneur;
        conteneur.poserGestionnaireErreur([](std::exception_ptr erreur) {
            try {
                std::rethrow_exception(erreur);
            } catch (const std::exception& e) {
                std::cerr << "erreur : " << e.what() << "\n";
            } catch (...) {
                std::cerr << "erreur inconnue\n";
            }
        });
        Pilote pilote(conteneur, {ligne.value(code).toStdString(), ligne.value(nom).toStdString(),
                                  ligne.value(membre).toStdString(), ligne.value(pin).toStdString()});
        code_retour = app.exec();
    }
    poserFabriquesServices({});
    return code_retour;
}
