// The application library run as a host runs it: through the embedding interface, headless. Its
// first frame is the loading screen, drawn before the window is shown.
#include "moteur/integration/embarquement.h"
#include "moteur/integration/moteur.h"
#include "moteur/navigation/portee_etat.h"

#include "commun/attendre.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

moteur_projet projet(const char* bibliotheque, const char* const* argv = nullptr, int argc = 0) {
    return {BRASTO_DONNEES, BRASTO_DONNEES "/icudtl.dat", bibliotheque, argc, argv};
}

bool proche(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// Whether a shared library whose file name contains `nom` is mapped into this process.
bool mappee(const char* nom) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(nom);
}

const char* const bibliothequesDuCorps[] = {"app_corps.so", "libQt6Network.so", "libbotan-2.so",
                                            "libsqlite3.so"};

int pixelsProches(const QImage& image, QColor couleur) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += proche(image.pixelColor(x, y), couleur);
    return n;
}

} // namespace

TEST(Embarquement, BibliothequeAbsenteOuSansPointEntree) {
    const moteur_projet absent = projet(BRASTO_DONNEES "/absente.so");
    EXPECT_EQ(moteur_creer(&absent), nullptr);
    EXPECT_NE(std::string(moteur_derniere_erreur()).find("introuvable"), std::string::npos)
        << moteur_derniere_erreur();

    // A library without the entry point (the Qt GUI library is one at hand).
    const QByteArray gui =
        QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath("libQt6Gui.so.6").toUtf8();
    const moteur_projet sansEntree = projet(gui.constData());
    EXPECT_EQ(moteur_creer(&sansEntree), nullptr);
    EXPECT_NE(std::string(moteur_derniere_erreur()).find("point d’entrée brasto_main"), std::string::npos)
        << moteur_derniere_erreur();
    moteur_projet sansDossier = projet(BRASTO_APP);
    sansDossier.dossier_assets = "/nonexistent/data";
    EXPECT_EQ(moteur_creer(&sansDossier), nullptr);
    EXPECT_NE(std::string(moteur_derniere_erreur()).find("ressources"), std::string::npos);
}

TEST(Embarquement, EcranDeChargementAvantLaFenetre) {
    const char* argv[] = {"--inconnu", "é"};
    const moteur_projet p = projet(BRASTO_APP, argv, 2);
    moteur_moteur* m = moteur_creer(&p);
    ASSERT_NE(m, nullptr) << moteur_derniere_erreur();
    moteur::Moteur& moteur = moteur::Moteur::depuis(m);
    EXPECT_TRUE(moteur.donneesTexte().isEmpty()) << "no text data file on Linux: accepted";
    EXPECT_EQ(moteur.arguments(), (std::vector<std::string>{"--inconnu", "é"}));

    // Plug-ins by name: the four known ones, nothing for another name.
    EXPECT_EQ(moteur_registraire_plugin(m, "printer"), nullptr);
    for (const char* nom : {"file_selector", "secure_storage", "share", "url_launcher"}) {
        moteur_registraire* r = moteur_registraire_plugin(m, nom);
        ASSERT_NE(r, nullptr) << nom;
        EXPECT_EQ(r, moteur_registraire_plugin(m, nom));
        EXPECT_FALSE(moteur.services().installe(nom));
        EXPECT_EQ(moteur_plugin_systeme_enregistrer(r), 1);
        EXPECT_TRUE(moteur.services().installe(nom)) << nom;
    }
    intptr_t resultat = 0;
    EXPECT_EQ(moteur_traiter_message(m, nullptr, 0x1D, 0, 0, &resultat), 0);

    moteur_vue* vue = moteur_vue_creer(m, 1280, 800);
    ASSERT_NE(vue, nullptr) << moteur_derniere_erreur();
    EXPECT_NE(moteur_vue_fenetre_native(vue), 0u);
    EXPECT_TRUE(moteur.racine()) << "the entry point mounted its root";

    // The first frame, drawn before the window is shown and before start-up has read anything.
    QDir().mkpath(BRASTO_SORTIE_ESSAIS);
    const QString png = QStringLiteral(BRASTO_SORTIE_ESSAIS "/ecran_chargement.png");
    ASSERT_EQ(moteur_vue_enregistrer_png(vue, png.toUtf8().constData()), 1);

    int images = 0;
    moteur_sur_image_suivante(
        m, [](void* n) { ++*static_cast<int*>(n); }, &images);
    moteur_vue_redessiner(vue);
    ASSERT_TRUE(essai::attendreQue([&] { return images == 1; }));
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(1280, 800));

    const QColor encre(0x10, 0x20, 0x4F), jaune(0xFF, 0xD2, 0x3F);
    for (QPoint p : {QPoint(0, 0), QPoint(1279, 0), QPoint(0, 799), QPoint(1279, 799), QPoint(640, 300),
                     QPoint(500, 400)})
        EXPECT_EQ(image.pixelColor(p), encre) << p.x() << "," << p.y();
    // The word in yellow, centred: a 24 px title is about 100 px wide and 32 px high.
    int jaunes = 0, gauche = 1280, droite = 0, haut = 800, bas = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x)
            if (proche(image.pixelColor(x, y), jaune)) {
                ++jaunes;
                gauche = std::min(gauche, x), droite = std::max(droite, x);
                haut = std::min(haut, y), bas = std::max(bas, y);
            }
    EXPECT_GT(jaunes, 300);
    EXPECT_NEAR((gauche + droite) / 2.0, 640, 4);
    EXPECT_NEAR((haut + bas) / 2.0, 400, 8);
    EXPECT_GT(droite - gauche, 60);
    EXPECT_LT(bas - haut, 34);

    moteur_vue_liberer(vue);
    moteur_liberer(m);
}

// The application library holds only what the first frame needs: the network, cryptography and
// storage libraries come with the rest of the application, loaded once the first frame is painted,
// whose entry point then mounts the application's root. (A suite of its own, so that CTest runs it
// in a process where no other case has loaded the rest yet.)
TEST(EmbarquementPremiereImage, LeResteDeLApplicationArriveApresLaPremiereImage) {
    const moteur_projet p = projet(BRASTO_APP);
    moteur_moteur* m = moteur_creer(&p);
    ASSERT_NE(m, nullptr) << moteur_derniere_erreur();
    for (const char* nom : bibliothequesDuCorps)
        EXPECT_FALSE(mappee(nom)) << nom << " loaded with the application library";

    moteur_vue* vue = moteur_vue_creer(m, 1280, 800);
    ASSERT_NE(vue, nullptr) << moteur_derniere_erreur();
    const moteur::Moteur& moteur = moteur::Moteur::depuis(m);
    EXPECT_FALSE(dynamic_cast<const moteur::PorteeEtat*>(moteur.racine().get()));
    // Loading the rest (11 MB in Release, far more under the sanitizers) takes seconds on a busy
    // machine.
    ASSERT_TRUE(essai::attendreQue(
        [&] { return dynamic_cast<const moteur::PorteeEtat*>(moteur.racine().get()) != nullptr; }, 60000))
        << "the application's root never replaced the loading screen";
    for (const char* nom : bibliothequesDuCorps)
        EXPECT_TRUE(mappee(nom)) << nom;

    moteur_vue_liberer(vue);
    moteur_liberer(m);
}

// Without the rest of the application beside it, the loading screen gives way to the reason, in
// French, instead of staying up for good. The engine released while the rest loads waits for it.
TEST(Embarquement, SansLeResteDeLApplicationLaRaisonSAffiche) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString seule = dossier.filePath(QStringLiteral("app.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRASTO_APP), seule));
    const QByteArray chemin = seule.toUtf8();
    const moteur_projet p = projet(chemin.constData());
    moteur_moteur* m = moteur_creer(&p);
    ASSERT_NE(m, nullptr) << moteur_derniere_erreur();
    moteur_vue* vue = moteur_vue_creer(m, 1280, 800);
    ASSERT_NE(vue, nullptr) << moteur_derniere_erreur();

    const QColor jaune(0xFF, 0xD2, 0x3F), blanc(0xFF, 0xFF, 0xFF);
    const QString png = dossier.filePath(QStringLiteral("image.png"));
    const QByteArray pngUtf8 = png.toUtf8();
    ASSERT_EQ(moteur_vue_enregistrer_png(vue, pngUtf8.constData()), 1);
    EXPECT_GT(pixelsProches(QImage(png), jaune), 300) << "the first frame is the loading screen";
    QImage image;
    ASSERT_TRUE(essai::attendreQue([&] {
        moteur_vue_redessiner(vue);
        QCoreApplication::processEvents();
        if (moteur_vue_enregistrer_png(vue, pngUtf8.constData()) != 1) return false;
        image = QImage(png);
        return pixelsProches(image, jaune) == 0;
    })) << "still the loading screen";
    EXPECT_GT(pixelsProches(image, blanc), 100) << "the reason is written";
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x10, 0x20, 0x4F));
    EXPECT_FALSE(dynamic_cast<const moteur::PorteeEtat*>(moteur::Moteur::depuis(m).racine().get()));

    moteur_vue_liberer(vue);
    moteur_liberer(m);

    // Released right after the first frame: the loading thread is waited for, nothing is left to run.
    const moteur_projet complet = projet(BRASTO_APP);
    moteur_moteur* m2 = moteur_creer(&complet);
    ASSERT_NE(m2, nullptr);
    moteur_vue* vue2 = moteur_vue_creer(m2, 640, 400);
    ASSERT_NE(vue2, nullptr);
    moteur_vue_liberer(vue2);
    moteur_liberer(m2);
    QCoreApplication::processEvents();
}
