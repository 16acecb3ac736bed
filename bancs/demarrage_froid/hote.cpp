// The application started as the launcher starts it, through the embedding interface: the engine
// from the data folder given as argument, the system plug-ins, then a 1280 × 800 view, whose
// creation paints the first frame (the loading screen).
#include "premiere_image.h"

#include "host/commun/demarrage.h"
#include "moteur/integration/embarquement.h"

#include <QGuiApplication>

#include <string>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) return 2;
    const hote::CheminsProjet chemins = hote::cheminsProjet(argv[1], '/');
    const moteur_projet projet{chemins.assets.c_str(), chemins.donneesTexte.c_str(),
                               chemins.application.c_str(), 0, nullptr};
    moteur_moteur* moteur = moteur_creer(&projet);
    if (!moteur) return 1;
    for (const char* nom : hote::pluginsNatifs)
        moteur_plugin_systeme_enregistrer(moteur_registraire_plugin(moteur, nom));
    if (!moteur_vue_creer(moteur, 1280, 800)) return 1;
    banc::annoncerImage();
}
