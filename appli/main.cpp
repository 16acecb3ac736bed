// The application's entry point, called by the engine once it has loaded this library.
#include "ecrans/ecran_chargement.h"

#include "moteur/etat/conteneur.h"
#include "moteur/integration/moteur.h"
#include "moteur/texte/polices.h"

#include <QDir>

// The application runs inside one state container that lives as long as the engine. Its
// arguments are not read.
extern "C" MOTEUR_EXPORT void brasto_main(moteur_moteur* poignee, int, const char**) {
    moteur::Moteur& moteur = moteur::Moteur::depuis(poignee);
    moteur::Polices::enregistrer(QDir(moteur.dossierAssets()).filePath(QStringLiteral("polices")));
    auto conteneur = std::make_shared<moteur::Conteneur>();
    moteur.executer(std::make_shared<EcranChargement>(), conteneur);
}
