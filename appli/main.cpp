// The application's entry point, called by the engine once it has loaded this library.
#include "appli.h"
#include "etat/plateforme.h"

#include "moteur/integration/moteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/texte/polices.h"

#include <QDir>

// The application root runs inside one state container, owned by its scope at the root of the
// tree and disposed with it when the engine is released. The arguments are not read.
extern "C" MOTEUR_EXPORT void brasto_main(moteur_moteur* poignee, int, const char**) {
    moteur::Moteur& moteur = moteur::Moteur::depuis(poignee);
    moteur::Polices::enregistrer(QDir(moteur.dossierAssets()).filePath(QStringLiteral("polices")));
    poserServicesPlateforme(moteur.services());
    moteur.executer(moteur::cree<moteur::PorteeEtat>(moteur::cree<Brasto>()));
}
