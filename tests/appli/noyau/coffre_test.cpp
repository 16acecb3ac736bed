/*
 * Tests CoffreSysteme, which owns a platform store and returns a task for each read, write and
 * erase that essai::attendre runs to its end. It is checked first against an in-memory store and
 * then against a file store in a temporary folder. The checks cover four behaviours: keys are
 * stored under a "bx." prefix, a missing key reads as nullopt and erases quietly, store failures
 * reach the caller as std::runtime_error, and the file store keeps its folder and file readable by
 * the owner only, even when a second instance reopens them.
 */
#include "noyau/coffre_systeme.h"

#include "commun/attendre.h"
#include "moteur/plateforme/stockage_fichier.h"
#include "moteur/plateforme/stockage_memoire.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <stdexcept>

namespace {

// Keeps only the permission bits of the path, or returns 0 when stat fails, so a missing file
// fails the comparison with 0700 or 0600 instead of stopping the test.
mode_t mode(const QString& chemin) {
    struct stat etat {};
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0) return 0;
    return etat.st_mode & 07777;
}

} // namespace

TEST(CoffreSysteme, ClesPrefixeesEtCleAbsente) {
    auto stockage = std::make_unique<moteur::StockageMemoire>();
    // The reference is taken before the unique_ptr moves into the coffre, so the test can still
    // read the stored map and inject failures while the coffre owns the store.
    moteur::StockageMemoire& memoire = *stockage;
    CoffreSysteme coffre(std::move(stockage));

    EXPECT_EQ(essai::attendre(coffre.lire("jeton_appareil")), std::nullopt);
    EXPECT_NO_THROW(essai::attendre(coffre.effacer("jeton_appareil")));

    essai::attendre(coffre.ecrire("jeton_appareil", "jeton-1"));
    essai::attendre(coffre.ecrire("cle_privee", "00ab"));
    // Names given as "cle_privee" and "jeton_appareil" are stored as "bx.cle_privee" and
    // "bx.jeton_appareil"; std::map sorts them, so the write order does not matter.
    EXPECT_EQ(memoire.valeurs(), (std::map<std::string, std::string>{{"bx.cle_privee", "00ab"},
                                                                     {"bx.jeton_appareil", "jeton-1"}}));
    EXPECT_EQ(essai::attendre(coffre.lire("jeton_appareil")), "jeton-1");

    essai::attendre(coffre.ecrire("jeton_appareil", "jeton-2"));
    EXPECT_EQ(essai::attendre(coffre.lire("jeton_appareil")), "jeton-2");
    essai::attendre(coffre.effacer("jeton_appareil"));
    EXPECT_EQ(essai::attendre(coffre.lire("jeton_appareil")), std::nullopt);
    EXPECT_EQ(essai::attendre(coffre.lire("cle_privee")), "00ab");
    // Reading leaves the value stored: a second start reads the key again.
    EXPECT_EQ(essai::attendre(coffre.lire("cle_privee")), "00ab");
    EXPECT_EQ(memoire.valeurs().at("bx.cle_privee"), "00ab");

    // A failing platform store reaches the caller.
    memoire.poserEchec(true);
    EXPECT_THROW(essai::attendre(coffre.lire("cle_privee")), std::runtime_error);
    EXPECT_THROW(essai::attendre(coffre.ecrire("cle_privee", "x")), std::runtime_error);
    EXPECT_THROW(essai::attendre(coffre.effacer("cle_privee")), std::runtime_error);
}

TEST(CoffreSysteme, FichierLisibleParLUtilisateurSeul) {
    QTemporaryDir temporaire;
    ASSERT_TRUE(temporaire.isValid());
    const QString dossier = temporaire.filePath("donnees/brasto");
    CoffreSysteme coffre(std::make_unique<moteur::StockageFichier>(dossier));

    EXPECT_EQ(essai::attendre(coffre.lire("session_patron")), std::nullopt);
    EXPECT_NO_THROW(essai::attendre(coffre.effacer("session_patron")));
    // Reading and erasing a missing key must not create the folder; it only appears on the first
    // write.
    EXPECT_FALSE(QDir(dossier).exists());

    essai::attendre(coffre.ecrire("session_patron", "secret"));
    const QString fichier = QDir(dossier).filePath(moteur::StockageFichier::nomFichier);
    // 0700 on the folder and 0600 on the file mean read and write for the owner, with nothing for
    // group or others.
    EXPECT_EQ(mode(dossier), 0700u);
    EXPECT_EQ(mode(fichier), 0600u);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\"bx.session_patron\""));

    // Another instance (a new start of the application) reads what the first one wrote.
    CoffreSysteme relu(std::make_unique<moteur::StockageFichier>(dossier));
    EXPECT_EQ(essai::attendre(relu.lire("session_patron")), "secret");
    essai::attendre(relu.effacer("session_patron"));
    // The first instance is expected to see the erase made through the second one.
    EXPECT_EQ(essai::attendre(coffre.lire("session_patron")), std::nullopt);
    EXPECT_EQ(mode(fichier), 0600u);
}
