// The application started as the launcher starts it, through the embedding interface: the engine
// from the data folder given as argument, the system plug-ins, then a 1280 × 800 view, whose
// creation paints the first frame (the loading screen). With "utile" as second argument it goes on
// until a frame shows the first useful screen, pairing ("Lier cet appareil") or the staff sign-in
// list ("Qui êtes-vous ?"), found through the window's accessibility tree as an assistive tool would
// find it, and says "utile" then.
#include "premiere_image.h"

#include "host/commun/demarrage.h"
#include "moteur/integration/embarquement.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool nommeUtile(QAccessibleInterface* i, int profondeur = 0) {
    if (!i || profondeur > 64) return false;
    const QString nom = i->text(QAccessible::Name);
    if (nom == QStringLiteral("Lier cet appareil") || nom == QStringLiteral("Qui êtes-vous ?")) return true;
    for (int k = 0; k < i->childCount(); ++k)
        if (nommeUtile(i->child(k), profondeur + 1)) return true;
    return false;
}

void verifierEcranUtile(void*) {
    for (QWindow* f : QGuiApplication::topLevelWindows())
        if (nommeUtile(QAccessible::queryAccessibleInterface(f))) {
            std::printf("utile\n");
            std::fflush(stdout);
            std::_Exit(0);
        }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) return 2;
    const bool jusquAUtile = argc >= 3 && std::strcmp(argv[2], "utile") == 0;
    const hote::CheminsProjet chemins = hote::cheminsProjet(argv[1], '/');
    const moteur_projet projet{chemins.assets.c_str(), chemins.donneesTexte.c_str(),
                               chemins.application.c_str(), 0, nullptr};
    moteur_moteur* moteur = moteur_creer(&projet);
    if (!moteur) return 1;
    for (const char* nom : hote::pluginsNatifs)
        moteur_plugin_systeme_enregistrer(moteur_registraire_plugin(moteur, nom));
    if (!moteur_vue_creer(moteur, 1280, 800)) return 1;
    banc::annoncerImage(!jusquAUtile);
    // Looked for after every frame painted (and every few milliseconds, should no frame come).
    struct Apres {
        moteur_moteur* moteur;
        static void image(void* d) {
            verifierEcranUtile(nullptr);
            auto* a = static_cast<Apres*>(d);
            moteur_sur_image_suivante(a->moteur, &Apres::image, d);
        }
    } apres{moteur};
    verifierEcranUtile(nullptr);
    moteur_sur_image_suivante(moteur, &Apres::image, &apres);
    QTimer attente;
    QObject::connect(&attente, &QTimer::timeout, [] { verifierEcranUtile(nullptr); });
    attente.start(5);
    QTimer::singleShot(30000, [] { std::_Exit(3); });
    return application.exec();
}
