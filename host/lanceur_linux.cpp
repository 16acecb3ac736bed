// The Linux launcher: starts the engine through its embedding interface with the "data" folder
// beside the program, opens a 1280 x 800 window once the first frame is drawn, and runs until the
// window is closed.
#include "host/commun/demarrage.h"
#include "moteur/integration/embarquement.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The start, in the order shared with the Windows host. The window appears once the engine has
// drawn a frame.
struct Lancement final : hote::EtapesDemarrage {
    Lancement(const moteur_projet& projet, QString png) : projet(projet), png(std::move(png)) {}
    ~Lancement() override {
        moteur_vue_liberer(vue);
        if (moteur) moteur_liberer(moteur);
    }

    bool creerMoteur() override { return (moteur = moteur_creer(&projet)) != nullptr; }
    // The plug-ins answer the application's platform requests from its very first frame.
    void enregistrerPlugin(const char* nom) override {
        moteur_plugin_systeme_enregistrer(moteur_registraire_plugin(moteur, nom));
    }
    bool creerVue() override { return (vue = moteur_vue_creer(moteur, 1280, 800)) != nullptr; }
    void placerVue() override {} // the view is the window itself
    void montrerApresImage() override { moteur_sur_image_suivante(moteur, montrer, this); }
    void redessiner() override { moteur_vue_redessiner(vue); }

    static void montrer(void* donnees) {
        auto* l = static_cast<Lancement*>(donnees);
        if (!l->png.isEmpty() && !moteur_vue_enregistrer_png(l->vue, l->png.toUtf8().constData()))
            std::fprintf(stderr, "La première image n’a pas pu être écrite dans %s\n",
                         l->png.toUtf8().constData());
        moteur_vue_montrer(l->vue);
    }

    moteur_projet projet;
    QString png; // where to write the first frame, when asked (BRASTO_PREMIERE_IMAGE)
    moteur_moteur* moteur = nullptr;
    moteur_vue* vue = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QDir donnees(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    const hote::CheminsProjet chemins = hote::cheminsProjet(donnees.absolutePath().toStdString(), '/');

    // The arguments after the program's name go to the application, in UTF-8.
    std::vector<QByteArray> arguments;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        arguments.push_back(a.toUtf8());
    std::vector<const char*> pointeurs;
    for (const QByteArray& a : arguments)
        pointeurs.push_back(a.constData());

    const moteur_projet projet{chemins.assets.c_str(), chemins.donneesTexte.c_str(),
                               chemins.application.c_str(), int(pointeurs.size()), pointeurs.data()};
    Lancement lancement(projet, qEnvironmentVariable("BRASTO_PREMIERE_IMAGE"));
    if (!hote::demarrer(lancement)) {
        std::fprintf(stderr, "%s : %s\n",
                     lancement.moteur ? "La fenêtre de Brasto n’a pas pu être créée"
                                      : "Brasto n’a pas pu démarrer",
                     moteur_derniere_erreur());
        return 1;
    }

    return application.exec();
}
