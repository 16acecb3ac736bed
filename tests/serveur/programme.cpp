// serveur-factice [--port N] [--port-relais N] [--dossier D] [--commandes F] [--memoire]
// [--accepter TYPE]: the demo venue "Chez Essai" on 127.0.0.1, whose configuration names the relay
// box on --port-relais (its devices reach it first).
// Keeps the certificates in D (made at the first start, read back at the next ones: the test
// authority in D/autorite.pem, which a demo client trusts, and the box's fingerprint stay the same)
// and the venue in D/lieu.json (read at start, written after each change): delete those files to
// start again. With --memoire, only D/autorite.pem is written; certificates and venue are new at
// each start and stay in memory. --accepter makes the
// operations of TYPE accepted without their effect (as a benchmark needs them). Reads commands, one a
// line, from F (a FIFO; the standard input when not given): "coupe", "coupe-serveur", "coupe-boitier",
// "retablis", "message <texte>", "codes", "aide".
#include "serveur/certificats.h"
#include "serveur/serveur_factice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

using essai::Cote;
using essai::ServeurFactice;

const char* const kCommandes =
    "coupe (serveur et boîtier), coupe-serveur (le boîtier reste), coupe-boitier (le serveur reste), retablis, "
    "message <texte>, codes, aide";

// The device types a demo can pair, with the code each starts with.
const std::pair<const char*, const char*> kTypes[] = {
    {"caisse", "123456"}, {"telephone", "654321"}, {"cuisine", "246810"}, {"bar", "135790"}, {"relais", "975310"}};

void afficherCodes(const ServeurFactice& serveur) {
    std::cout << "Codes de liaison :";
    for (const auto& [type, defaut] : kTypes)
        for (const auto& [code, t] : serveur.codesLiaison())
            if (t == type) std::cout << " " << code << " (" << type << ")";
    std::cout << "\n" << std::flush;
}

// A code pairs one device: each type used gets a new one, so that another window can pair.
void completerCodes(ServeurFactice& serveur) {
    for (const auto& [type, defaut] : kTypes) {
        bool present = false;
        for (const auto& [code, t] : serveur.codesLiaison())
            present = present || t == type;
        if (present) continue;
        const std::string code = std::to_string(100000 + QRandomGenerator::global()->bounded(900000));
        std::cout << "Nouveau code de liaison (" << type << ") : " << code << "\n" << std::flush;
        serveur.ajouterCodeLiaison(code, type);
    }
}

void executer(ServeurFactice& serveur, const std::string& ligne) {
    const std::string commande = ligne.substr(0, ligne.find(' '));
    const std::string reste = ligne.size() > commande.size() ? ligne.substr(commande.size() + 1) : std::string();
    if (commande.empty()) return;
    if (commande == "coupe") {
        serveur.arreter(Cote::Serveur);
        serveur.arreter(Cote::Relais);
        std::cout << "Réseau coupé (serveur et boîtier). « retablis » le rend.\n";
    } else if (commande == "coupe-serveur") {
        serveur.arreter(Cote::Serveur);
        serveur.demarrer(Cote::Relais);
        std::cout << "Serveur coupé (internet perdu) : le boîtier sert encore l’établissement. « retablis » le "
                     "rend.\n";
    } else if (commande == "coupe-boitier") {
        serveur.arreter(Cote::Relais);
        serveur.demarrer(Cote::Serveur);
        std::cout << "Boîtier coupé : les appareils passent par le serveur. « retablis » le rend.\n";
    } else if (commande == "retablis") {
        serveur.demarrer(Cote::Serveur);
        serveur.demarrer(Cote::Relais);
        std::cout << "Réseau rétabli.\n";
    } else if (commande == "message") {
        serveur.messageClient(reste.empty() ? "Bonjour, ma commande est prête ?" : reste);
        std::cout << "Message du client envoyé.\n";
    } else if (commande == "codes") {
        afficherCodes(serveur);
    } else {
        std::cout << kCommandes << "\n";
    }
    std::cout << std::flush;
}

// Reads the commands of a FIFO or of the standard input as they come, a line at a time.
class LecteurCommandes : public QObject {
public:
    LecteurCommandes(int fd, ServeurFactice& serveur) : m_fd(fd), m_serveur(serveur) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        auto* notificateur = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notificateur, &QSocketNotifier::activated, this, [this, notificateur] {
            char tampon[512];
            const ssize_t lu = ::read(m_fd, tampon, sizeof tampon);
            if (lu == 0) notificateur->setEnabled(false); // the standard input closed
            if (lu <= 0) return;
            m_tampon.append(tampon, static_cast<size_t>(lu));
            for (size_t fin; (fin = m_tampon.find('\n')) != std::string::npos;) {
                std::string ligne = m_tampon.substr(0, fin);
                m_tampon.erase(0, fin + 1);
                if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
                executer(m_serveur, ligne);
            }
        });
    }

private:
    int m_fd;
    ServeurFactice& m_serveur;
    std::string m_tampon;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(
        "Serveur factice d’un établissement, pour les essais et la démonstration.");
    options.addHelpOption();
    const QCommandLineOption port("port", "Port du serveur (0 : libre).", "N", "0");
    const QCommandLineOption portRelais("port-relais", "Port du boîtier relais (0 : libre).", "N", "0");
    const QCommandLineOption dossier("dossier", "Dossier des certificats et de lieu.json.", "D", ".");
    const QCommandLineOption commandes("commandes", "FIFO d’où lire les commandes (sinon l’entrée standard).",
                                       "F");
    const QCommandLineOption memoire("memoire", "Garder le restaurant en mémoire seulement (rien d’écrit).");
    const QCommandLineOption accepter("accepter", "Accepter les opérations de ce type sans leur effet.", "TYPE");
    options.addOptions({port, portRelais, dossier, commandes, memoire, accepter});
    options.process(app);

    try {
        const QDir ici(options.value(dossier));
        const QString etat = ici.filePath("lieu.json");
        const QString chemin = ici.filePath("autorite.pem");
        const bool enMemoire = options.isSet(memoire);
        if (!enMemoire && !essai::conserverCertificatsDans(ici.path())) {
            std::cerr << "Impossible d’écrire les certificats dans " << ici.path().toStdString() << "\n";
            return 1;
        }
        ServeurFactice serveur(options.value(port).toUShort(), options.value(portRelais).toUShort());
        serveur.validerADistance(true);
        if (enMemoire || !QFile::exists(etat)) {
            serveur.semerEquipe();
            for (const auto& [type, code] : kTypes)
                serveur.ajouterCodeLiaison(code, type);
        }
        for (const QString& type : options.values(accepter))
            serveur.scripterOperation(type.toStdString(), Json::object());
        if (!enMemoire && !serveur.conserverDans(etat)) {
            std::cerr << "Impossible de lire ou d’écrire " << etat.toStdString()
                      << " : supprimez-le pour repartir du restaurant d’origine.\n";
            return 1;
        }
        // At every start, over what lieu.json says: the box's port may have changed since.
        serveur.nommerBoitier();
        QObject::connect(&serveur, &ServeurFactice::change, &serveur, [&serveur] { completerCodes(serveur); });

        if (enMemoire) {
            QFile fichier(chemin);
            if (!fichier.open(QIODevice::WriteOnly) || fichier.write(essai::certificats().autorite.toPem()) < 0) {
                std::cerr << "Impossible d’écrire " << chemin.toStdString() << "\n";
                return 1;
            }
        }

        int fd = STDIN_FILENO;
        if (options.isSet(commandes)) {
            // Read and write: the FIFO never reports its end when a writer goes.
            fd = ::open(QFile::encodeName(options.value(commandes)).constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                std::cerr << "Impossible d’ouvrir " << options.value(commandes).toStdString() << "\n";
                return 1;
            }
        }
        LecteurCommandes lecteur(fd, serveur);

        const Json& patron = serveur.lieu().etat()["patron"];
        // The number as it is typed: the owner's sign-in field already holds the prefix.
        std::string numero = patron.value("telephone", "");
        if (numero.rfind("+229", 0) == 0) numero = numero.substr(4) + " (après « +229 » déjà dans le champ)";
        std::cout << "Serveur      : " << serveur.url() << "\n"
                  << "Boîtier      : " << serveur.url(Cote::Relais) << "\n"
                  << "Empreinte    : " << serveur.boitier().empreinte << "\n"
                  << "Autorité     : " << chemin.toStdString() << "\n"
                  << "État         : " << (enMemoire ? std::string("en mémoire") : etat.toStdString()) << "\n"
                  << "Espace patron : " << numero << " / " << patron.value("mot_de_passe", "")
                  << "\n"
                  << "Commandes    : " << kCommandes << "\n";
        afficherCodes(serveur);
        std::cout << "Équipe       :";
        const char* separateur = " ";
        for (const Json& membre : serveur.lieu().etat()["equipe"]["membres"]) {
            std::cout << separateur << membre.value("nom_affiche", "") << " " << membre.value("pin", "") << " ("
                      << membre.value("role", "") << ")";
            separateur = ", ";
        }
        std::cout << "\n" << std::flush;
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
