// Owner files: a download handed to the share sheet under a cleaned name in the temporary folder,
// and every failure an error toast with false.
#include "patron_essai.h"

#include "patron/fichiers.h"

#include <QFile>

using namespace essai_patron;
using essai::Script;

namespace {

class Fichiers : public ::testing::Test {
protected:
    Fichiers() {
        b.monter(moteur::cree<moteur::BoiteTaillee>(0.0, 0.0));
        EXPECT_TRUE(b.connecter());
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(*a.liste().front());
        });
    }
    bool telecharger(const std::string& chemin, const std::string& nom, std::optional<std::string> type = {}) {
        std::optional<bool> r;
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
    std::string derniere() const { return vues.empty() ? std::string() : vues.back().texte; }
    QString temporaire() const { return b.plateforme.dossiers->temporaire(); }

    BancPatron b;
    std::vector<Annonce> vues;
    moteur::Abonnement abonnement;
};

TEST_F(Fichiers, LeFichierEstPartageSousUnNomPropreEtRemplaceLePrecedent) {
    b.serveur.scripter("GET", "/v1/patron/etab-essai/factures/12/pdf", Script::brut(200, "application/pdf", "%PDF-1"));
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf"));
    ASSERT_EQ(b.plateforme.partage->partages.size(), 1u);
    EXPECT_EQ(b.plateforme.partage->partages[0].typeMime, "application/pdf");
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/factures/12/pdf").back().entete("Accept"), "*/*");
    EXPECT_EQ(vues.front().texte, "Préparation du fichier…");

    b.serveur.scripter("GET", "/v1/patron/etab-essai/factures/12/pdf", Script::brut(200, "application/pdf", "%PDF-2"));
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "facture-12.pdf", "text/csv"));
    const auto& second = b.plateforme.partage->partages[1];
    EXPECT_EQ(second.chemin, b.plateforme.partage->partages[0].chemin);
    EXPECT_EQ(second.typeMime, "text/csv");
    QFile f(second.chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-2");

    // A name from the server never leaves the temporary folder.
    ASSERT_TRUE(telecharger("/patron/etab-essai/factures/12/pdf", "../x\\y.pdf"));
    const QString chemin = b.plateforme.partage->partages.back().chemin;
    EXPECT_EQ(QFileInfo(chemin).absolutePath(), QFileInfo(temporaire()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(chemin).fileName(), "xy.pdf");
}

TEST_F(Fichiers, NomsNettoyes) {
    struct Cas {
        const char* nom;
        const char* propre;
    };
    for (const Cas c : {Cas{"rapport-2025-03-01-2025-03-31.csv", "rapport-2025-03-01-2025-03-31.csv"},
                        Cas{"../../etc/passwd", "etcpasswd"}, Cas{"..", "fichier"}, Cas{"", "fichier"},
                        Cas{"a\x01:b*?.pdf", "ab.pdf"}, Cas{"C:\\Windows\\x.pdf", "CWindowsx.pdf"}, Cas{"....", "fichier"}})
        EXPECT_EQ(nomFichierPropre(c.nom), c.propre) << c.nom;
}

TEST_F(Fichiers, LesEchecsSontAnnoncesEtDonnentFaux) {
    struct Cas {
        Script script;
        const char* texte;
    };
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
    b.plateforme.partage->echec = true;
    EXPECT_FALSE(telecharger("/patron/etab-essai/qr", "qr-tables.pdf"));
    EXPECT_EQ(vues.back().type, TypeAnnonce::erreur);
    b.plateforme.partage->echec = false;

    // The temporary folder cannot be written.
    QFile bloque(temporaire());
    QDir(temporaire()).removeRecursively();
    ASSERT_TRUE(bloque.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloque.close();
    EXPECT_FALSE(telecharger("/patron/etab-essai/qr", "qr-tables.pdf"));
    EXPECT_EQ(derniere(), "Le fichier n’a pas pu être enregistré sur cet appareil.");
    EXPECT_TRUE(b.plateforme.partage->partages.empty());
}

} // namespace
