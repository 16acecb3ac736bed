// Owner files: a download handed to the share sheet under a cleaned name in the temporary folder,
// and every failure an error toast with false.
#include "patron_essai.h"

#include "patron/fichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace essai_patron;
using essai::Script;

namespace {

class Fichiers : public ::testing::Test {
protected:
    // A failed sign-in is only an EXPECT, so the test carries on and fails later at its own
    // checks.
    Fichiers() {
        b.monter(moteur::cree<moteur::BoiteTaillee>(0.0, 0.0));
        EXPECT_TRUE(b.connecter());
        // On each signalled change of the announcements, the front one is copied into `vues` when
        // the list is not empty, so `vues` keeps, in order, every announcement that was at the
        // front, even ones later replaced; `a` is taken from b.annonces() once, at subscription.
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(*a.liste().front());
        });
    }
    // Runs telechargerPatron as a coroutine on the container and waits for its result, using the
    // call without a type when none is given and the one with a type to force it; returns false
    // both when the download answers false and when the wait ends with no result.
    bool telecharger(const std::string& chemin, const std::string& nom, std::optional<std::string> type = {}) {
        std::optional<bool> r;
        // The arguments are coroutine parameters rather than captures: by-value parameters are
        // copied into the coroutine frame, while captures would belong to a lambda object that is
        // gone once this statement ends.
        b.conteneur->lancer([](moteur::Conteneur& c, std::string chemin, std::string nom, std::optional<std::string> type,
                               std::optional<bool>& r) -> QCoro::Task<> {
            if (type)
                r = co_await telechargerPatron(c, chemin, nom, *type);
            else
                r = co_await telechargerPatron(c, chemin, nom);
        }(*b.conteneur, chemin, nom, type, r));
        EXPECT_TRUE(b.attendreQue([&] { return r.has_value(); }));
        return r.value_or(false);
    }
    // Text of the last announcement seen, or empty when none was recorded.
    std::string derniere() const { return vues.empty() ? std::string() : vues.back().texte; }
    // The test platform's temporary folder; the share folder and the planted link below are placed
    // relative to it.
    QString temporaire() const { return b.plateforme.dossiers->temporaire(); }

    BancPatron b;
    std::vector<Annonce> vues;
    moteur::Abonnement abonnement;
};

// Two downloads under one name land at the same path, the second content replacing the first; a
// given type overrides the server's application/pdf.
TEST_F(Fichiers, LeFichierEstPartageSousUnNomPropreEtRemplaceLePrecedent) {
    b.serveur.scripter("GET", "/v1/patron/etab-essai/factures/12/pdf", Script::brut(200, "application/pdf", "%PDF-1"));
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf"));
    ASSERT_EQ(b.plateforme.partage->partages.size(), 1u);
    EXPECT_EQ(b.plateforme.partage->partages[0].typeMime, "application/pdf");
    // The download asks the server for any content type.
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/factures/12/pdf").back().entete("Accept"), "*/*");
    // The first announcement is the progress one shown before the file arrives.
    EXPECT_EQ(vues.front().texte, "Préparation du fichier…");

    b.serveur.scripter("GET", "/v1/patron/etab-essai/factures/12/pdf", Script::brut(200, "application/pdf", "%PDF-2"));
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf", "text/csv"));
    const auto& second = b.plateforme.partage->partages[1];
    EXPECT_EQ(second.chemin, b.plateforme.partage->partages[0].chemin);
    EXPECT_EQ(second.typeMime, "text/csv");
    QFile f(second.chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-2");

    // A name from the server never leaves the private folder.
    const QString prive = QFileInfo(second.chemin).absolutePath();
    // "../x\\y.pdf" loses its dots and separators and becomes "xy.pdf", in the same folder as the
    // earlier shares.
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "../x\\y.pdf"));
    const QString chemin = b.plateforme.partage->partages.back().chemin;
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), prive);
    EXPECT_EQ(QFileInfo(chemin).fileName(), "xy.pdf");
}

#ifdef Q_OS_UNIX
// Shared files sit in a folder of their own under the temporary folder, named by chance and closed
// to other users, each file readable by this user only; what stands at the name the file would have
// had in the temporary folder itself (a link planted by another user) is never written through.
TEST_F(Fichiers, LesFichiersPartagesSontPrivesEtNePassentParAucunLien) {
    // Reads permission bits with lstat, so a symbolic link reports its own mode rather than its
    // target's; 0xFFFF on failure matches neither expected mode.
    const auto mode = [](const QString& chemin) {
        struct stat s {};
        return ::lstat(QFile::encodeName(chemin).constData(), &s) == 0 ? (s.st_mode & 07777) : 0xFFFFu;
    };
    QTemporaryDir ailleurs;
    const QString victime = ailleurs.filePath("victime.txt");
    {
        QFile f(victime);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intact");
    }
    // Plants a link at temporary/facture-12.pdf that points at a file outside; the downloads below
    // must leave that file's content unchanged.
    ASSERT_TRUE(QFile::link(victime, QDir(temporaire()).filePath("facture-12.pdf")));

    b.serveur.scripter("GET", "/v1/patron/etab-essai/factures/12/pdf", Script::brut(200, "application/pdf", "%PDF-1"));
    // Two downloads, so the second meets the file the first one wrote.
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf"));
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf"));
    const QString chemin = b.plateforme.partage->partages.back().chemin;
    const QString dossier = QFileInfo(chemin).absolutePath();
    // The share folder sits directly in the temporary folder.
    EXPECT_EQ(QFileInfo(dossier).absolutePath(), QFileInfo(temporaire()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(dossier).fileName().startsWith("partages-"));
    // The template's Xs were replaced, so the name was drawn at random.
    EXPECT_NE(QFileInfo(dossier).fileName(), "partages-XXXXXX");
    // Owner only: rwx on the folder, rw on the file.
    EXPECT_EQ(mode(dossier), 0700u);
    EXPECT_EQ(mode(chemin), 0600u);
    QFile lu(victime);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), "intact");

    // A folder that went (a system cleaning the temporary folder) is made again, as private.
    QDir(dossier).removeRecursively();
    // The removed folder is created again on the next download.
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf"));
    const QString nouveau = b.plateforme.partage->partages.back().chemin;
    EXPECT_TRUE(QFile::exists(nouveau));
    EXPECT_EQ(mode(QFileInfo(nouveau).absolutePath()), 0700u);
    EXPECT_EQ(mode(nouveau), 0600u);
}
#endif

// Expected cleanings: separators, ".." and control or format characters go; a name left empty or
// made only of dots becomes "fichier"; device names, judged on the part before the first dot with
// trailing spaces or dots dropped, get a leading underscore, while COM0, COM10 and longer words
// such as console keep their name.
TEST_F(Fichiers, NomsNettoyes) {
    struct Cas {
        const char* nom;
        const char* propre;
    };
    for (const Cas c : {Cas{"rapport-2025-03-01-2025-03-31.csv", "rapport-2025-03-01-2025-03-31.csv"},
                        Cas{"../../etc/passwd", "etcpasswd"}, Cas{"..", "fichier"}, Cas{"", "fichier"},
                        Cas{"a\x01:b*?.pdf", "ab.pdf"}, Cas{"C:\\Windows\\x.pdf", "CWindowsx.pdf"}, Cas{"....", "fichier"},
                        // Windows devices, with or without an extension, in any case
                        Cas{"CON", "_CON"}, Cas{"nul.pdf", "_nul.pdf"}, Cas{"Com1.tar.gz", "_Com1.tar.gz"},
                        Cas{"LPT9 .csv", "_LPT9 .csv"}, Cas{"aux", "_aux"}, Cas{"prn.", "_prn"},
                        Cas{"COM10.pdf", "COM10.pdf"}, Cas{"console.pdf", "console.pdf"}, Cas{"COM0", "COM0"},
                        // controls and invisible formatting: the right-to-left override, isolates, marks, C1
                        Cas{"facture\u202Efdp.exe", "facturefdp.exe"}, Cas{"\u2067x\u2069\u200F.pdf", "x.pdf"},
                        Cas{"a\u0085b\u2028c.csv", "abc.csv"}, Cas{"Récapitulatif été.csv", "Récapitulatif été.csv"}})
        EXPECT_EQ(nomFichierPropre(c.nom), c.propre) << c.nom;

    // A long name is cut between characters to the bound, keeping its extension.
    struct Long {
        std::string nom;
        std::string fin;
    };
    // 200 "é" of two UTF-8 bytes each give 400 bytes, so a cut at a byte count could split a
    // character.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "é";
    // Cases: ASCII with extension, multibyte with extension, no extension (ends in its own last
    // character), and a 41-byte extension that, by the expected "é" ending, is not kept.
    for (const Long& l : {Long{std::string(300, 'a') + ".pdf", ".pdf"}, Long{accents + ".csv", ".csv"},
                          Long{std::string(300, 'b'), "b"}, Long{accents + "." + std::string(40, 'x'), "é"}}) {
        const std::string propre = nomFichierPropre(l.nom);
        EXPECT_LE(propre.size(), size_t(kOctetsNomFichier)) << l.nom;
        // Within 4 bytes of the bound: a UTF-8 character is at most 4 bytes, so cutting between
        // characters loses at most 3.
        EXPECT_GT(propre.size(), size_t(kOctetsNomFichier) - 4) << l.nom;
        EXPECT_TRUE(propre.ends_with(l.fin)) << propre;
        // A round trip through QString alters invalid UTF-8, so equality shows the cut fell
        // between characters.
        EXPECT_EQ(QString::fromStdString(propre).toStdString(), propre) << "valid UTF-8";
        EXPECT_EQ(propre[0], l.nom[0]);
    }
}

// Each failure gives false with an announcement: a server error, a bare 404, a share sheet that
// fails, and a temporary folder that cannot hold files.
TEST_F(Fichiers, LesEchecsSontAnnoncesEtDonnentFaux) {
    struct Cas {
        Script script;
        const char* texte;
    };
    // A server error's own message is shown; a 404 with an empty body falls back to the generic
    // preparation message.
    const Cas cas[] = {
        {Script::erreur(404, "introuvable", "Cette facture n’existe plus."), "Cette facture n’existe plus."},
        {Script::brut(404, "", ""), "Le fichier n’a pas pu être préparé."},
    };
    for (const Cas& c : cas) {
        b.serveur.scripter("GET", "/v1/patron/etab-essai/qr", c.script);
        EXPECT_FALSE(telecharger("/patron/etab-essai/qr", "qr-tables.pdf"));
        EXPECT_EQ(derniere(), c.texte);
    }
    b.serveur.scripter("GET", "/v1/patron/etab-essai/qr", Script::brut(200, "application/pdf", "%PDF"));
    // The file arrives, but handing it to the share sheet fails.
    b.plateforme.partage->echec = true;
    EXPECT_FALSE(telecharger("/patron/etab-essai/qr", "qr-tables.pdf"));
    EXPECT_EQ(vues.back().type, TypeAnnonce::erreur);
    b.plateforme.partage->echec = false;

    // The temporary folder cannot be written.
    QFile bloque(temporaire());
    // Removes the temporary folder and writes a plain file at its path, so the share folder cannot
    // be made under it.
    QDir(temporaire()).removeRecursively();
    ASSERT_TRUE(bloque.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloque.close();
    EXPECT_FALSE(telecharger("/patron/etab-essai/qr", "qr-tables.pdf"));
    EXPECT_EQ(derniere(), "Le fichier n’a pas pu être enregistré sur cet appareil.");
    // Nothing is recorded as shared anywhere in this test, the failed share included.
    EXPECT_TRUE(b.plateforme.partage->partages.empty());
}

} // namespace
