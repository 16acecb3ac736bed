// The Linux launcher: starts the engine through its embedding interface with the "data" folder
// beside the program, opens a window once the first frame is drawn (1280 x 800 when the screen has
// room for it, else as much of the screen as it has; the user may resize it), and runs until the
// window is closed.
#include "moteur/integration/embarquement.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cstdio>
#include <vector>

namespace {

struct Affichage {
    moteur_vue* vue;
    QString png; // where to write the first frame, when asked (BRASTO_PREMIERE_IMAGE)
};

void montrer(void* donnees) {
    auto* a = static_cast<Affichage*>(donnees);
    if (!a->png.isEmpty() && !moteur_vue_enregistrer_png(a->vue, a->png.toUtf8().constData()))
        std::fprintf(stderr, "La première image n’a pas pu être écrite dans %s\n",
                     a->png.toUtf8().constData());
    moteur_vue_montrer(a->vue);
}

// 1280 x 800 when it fits the screen's free area; else that area less a margin for the window's
// frame, never below a phone's size.
QSize tailleInitiale() {
    const QSize voulue(1280, 800);
    const QScreen* ecran = QGuiApplication::primaryScreen();
    if (!ecran) return voulue;
    const QSize libre = ecran->availableSize();
    if (libre.width() >= voulue.width() && libre.height() >= voulue.height()) return voulue;
    return voulue.boundedTo(libre - QSize(16, 48)).expandedTo(QSize(360, 560));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QDir donnees(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    const QByteArray assets = donnees.absolutePath().toUtf8();
    const QByteArray texte = donnees.filePath(QStringLiteral("icudtl.dat")).toUtf8();
    const QByteArray bibliotheque = donnees.filePath(QStringLiteral("app.so")).toUtf8();

    // The arguments after the program's name go to the application, in UTF-8.
    std::vector<QByteArray> arguments;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        arguments.push_back(a.toUtf8());
    std::vector<const char*> pointeurs;
    for (const QByteArray& a : arguments)
        pointeurs.push_back(a.constData());

    const moteur_projet projet{assets.constData(), texte.constData(), bibliotheque.constData(),
                               int(pointeurs.size()), pointeurs.data()};
    moteur_moteur* moteur = moteur_creer(&projet);
    if (!moteur) {
        std::fprintf(stderr, "Brasto n’a pas pu démarrer : %s\n", moteur_derniere_erreur());
        return 1;
    }
    // The plug-ins answer the application's platform requests from its very first frame.
    for (const char* nom : {"file_selector", "secure_storage", "share", "url_launcher"})
        moteur_plugin_systeme_enregistrer(moteur_registraire_plugin(moteur, nom));
    const QSize taille = tailleInitiale();
    moteur_vue* vue = moteur_vue_creer(moteur, taille.width(), taille.height());
    if (!vue) {
        std::fprintf(stderr, "La fenêtre de Brasto n’a pas pu être créée : %s\n", moteur_derniere_erreur());
        moteur_liberer(moteur);
        return 1;
    }

    // The window appears once the engine has drawn a frame; a frame is asked for now, so that one
    // follows even though the first was drawn before the callback was set.
    Affichage affichage{vue, qEnvironmentVariable("BRASTO_PREMIERE_IMAGE")};
    moteur_sur_image_suivante(moteur, montrer, &affichage);
    moteur_vue_redessiner(vue);

    const int code = application.exec();
    moteur_vue_liberer(vue);
    moteur_liberer(moteur);
    return code;
}
