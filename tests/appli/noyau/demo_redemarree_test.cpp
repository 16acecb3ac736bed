// The demo's server program started twice on the same folder, as each `make run` starts it: the
// second run keeps the test authority, the server's certificate and the box's, so that a device left
// open through the restart reaches the server and the box again, and the venue names the box with
// the fingerprint it has.
#include "noyau/api.h"
#include "noyau/cle_appareil.h"
#include "noyau/erreur_api.h"

#include "commun/attendre.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using essai::attendre;

namespace {

// One run of the program on `dossier`, its addresses and the box's fingerprint read from what it
// prints at start.
class ProgrammeDemo {
public:
    ProgrammeDemo(const QString& dossier, quint16 port, quint16 portBoitier) {
        m_processus.setProgram(QStringLiteral(BRASTO_SERVEUR_FACTICE));
        m_processus.setArguments({"--dossier", dossier, "--port", QString::number(port), "--port-relais",
                                  QString::number(portBoitier)});
        m_processus.start();
        QByteArray sortie;
        while (!sortie.contains("\nÉquipe") && m_processus.waitForReadyRead(30000))
            sortie += m_processus.readAllStandardOutput();
        for (const QByteArray& ligne : sortie.split('\n')) {
            const std::string valeur = ligne.mid(ligne.indexOf(": ") + 2).trimmed().toStdString();
            if (ligne.startsWith("Serveur ")) url = valeur;
            if (ligne.startsWith("Boîtier ")) boitier = valeur;
            if (ligne.startsWith("Empreinte ")) empreinte = valeur;
        }
    }
    ~ProgrammeDemo() {
        m_processus.kill();
        m_processus.waitForFinished(5000);
    }
    static quint16 portDe(const std::string& url) {
        return static_cast<quint16>(std::stoi(url.substr(url.rfind(':') + 1)));
    }

    std::string url, boitier, empreinte;

private:
    QProcess m_processus;
};

TEST(DemoRedemarree, UnAppareilResteOuvertRetrouveLeServeurEtLeBoitier) {
    QTemporaryDir dossier;
    std::optional<ProgrammeDemo> premier(std::in_place, dossier.path(), 0, 0);
    ASSERT_FALSE(premier->url.empty());
    ASSERT_FALSE(premier->boitier.empty());

    // The device as the demo build makes it: the authority read from the folder when it starts.
    const QList<QSslCertificate> racines = QSslCertificate::fromPath(dossier.filePath("autorite.pem"));
    Api serveur(premier->url, nullptr, racines);
    const Json liaison = attendre(serveur.ecrire(
        "/appareils/lier", Json{{"code", "123456"}, {"cle_publique", CleAppareil::creer().publiqueSpki()}, {"nom", "Caisse"}}));
    const std::string jeton = liaison["jeton_appareil"].get<std::string>();
    serveur.poserJetonAppareil(jeton);
    const Json configuration = liaison["configuration"];
    EXPECT_EQ(configuration["autorite"], "relais");
    EXPECT_EQ(configuration["adresse_relais"], premier->boitier);
    EXPECT_EQ(configuration["empreinte_certificat_relais"], premier->empreinte);
    // Through the box alone: the server it would fall back to is nowhere.
    Api boitier("https://127.0.0.1:1", nullptr, racines);
    boitier.poserJetonAppareil(jeton);
    boitier.poserBoitier(Boitier{premier->boitier, premier->empreinte});
    EXPECT_EQ(attendre(boitier.lire("/appareils/configuration"))["configuration"], configuration);

    // The private keys are the user's alone.
    for (const char* cle : {"serveur-cle.pem", "relais-cle.pem"}) {
        const QFileDevice::Permissions droits = QFile::permissions(dossier.filePath(cle));
        EXPECT_TRUE(droits & QFileDevice::ReadOwner) << cle;
        EXPECT_FALSE(droits & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                               QFileDevice::WriteOther))
            << cle;
    }

    const std::string url = premier->url;
    const std::string adresseBoitier = premier->boitier;
    premier.reset();
    ProgrammeDemo second(dossier.path(), ProgrammeDemo::portDe(url), ProgrammeDemo::portDe(adresseBoitier));
    ASSERT_EQ(second.url, url);
    EXPECT_EQ(second.boitier, adresseBoitier);
    try {
        EXPECT_EQ(attendre(serveur.lire("/appareils/configuration"))["configuration"], configuration);
        EXPECT_EQ(attendre(boitier.lire("/appareils/configuration"))["configuration"], configuration);
    } catch (const ErreurApi& e) {
        FAIL() << "après le redémarrage : " << e.message;
    }
}

} // namespace
