#include "moteur/plateforme/stockage_fichier.h"

#include "commun/attendre.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>

namespace {

mode_t mode(const QString& chemin) {
    struct stat etat {};
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0) return 0;
    return etat.st_mode & 07777;
}

void ecrireBrut(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}

} // namespace

TEST(StockageFichier, ValeursGardeesEtPermissionsRetablies) {
    QTemporaryDir temporaire;
    ASSERT_TRUE(temporaire.isValid());
    moteur::StockageFichier stockage(temporaire.path());
    const QString fichier = stockage.chemin();

    essai::attendre(stockage.ecrire("a", "1"));
    essai::attendre(stockage.ecrire("é \"x\"", "valeur\navec accents é"));
    EXPECT_EQ(essai::attendre(stockage.lire("a")), "1");
    EXPECT_EQ(essai::attendre(stockage.lire("é \"x\"")), "valeur\navec accents é");

    // A file or folder that someone opened up is closed again on the next write.
    ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(temporaire.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                             QFileDevice::ExeOther));
    essai::attendre(stockage.ecrire("a", "2"));
    EXPECT_EQ(mode(fichier), 0600u);
    EXPECT_EQ(mode(temporaire.path()), 0700u);
    EXPECT_EQ(essai::attendre(stockage.lire("a")), "2");

    // Nothing but the file itself is left in the folder (the atomic write cleaned up after itself).
    EXPECT_EQ(QDir(temporaire.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{moteur::StockageFichier::nomFichier});
}

TEST(StockageFichier, FichierIndechiffrable) {
    QTemporaryDir temporaire;
    ASSERT_TRUE(temporaire.isValid());
    moteur::StockageFichier stockage(temporaire.path());
    ecrireBrut(stockage.chemin(), "{\"bx.cle_privee\": ");

    // Reading fails, without the file's content in the message.
    try {
        essai::attendre(stockage.lire("bx.cle_privee"));
        ADD_FAILURE() << "lecture d’un fichier illisible";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("cle_privee"), std::string::npos);
    }
    // Clearing or writing replaces it, so that the device can forget its pairing and pair again.
    essai::attendre(stockage.effacer("bx.cle_privee"));
    EXPECT_EQ(essai::attendre(stockage.lire("bx.cle_privee")), std::nullopt);

    ecrireBrut(stockage.chemin(), R"({"bx.a": 5})");
    EXPECT_THROW(essai::attendre(stockage.lire("bx.a")), std::runtime_error);
    essai::attendre(stockage.ecrire("bx.b", "2"));
    EXPECT_EQ(essai::attendre(stockage.lire("bx.b")), "2");
    EXPECT_EQ(mode(stockage.chemin()), 0600u);
}
