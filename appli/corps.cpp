// The application itself, loaded by the entry point of the application library (main.cpp) once
// the loading screen is painted. Its entry point mounts the application's root in place of it.
#include "appli.h"
#include "etat/plateforme.h"

#include "moteur/integration/moteur.h"
#include "moteur/navigation/portee_etat.h"

// The application root runs inside one state container, owned by its scope at the root of the
// tree and disposed with it when the engine is released.
extern "C" MOTEUR_EXPORT void brasto_corps(moteur_moteur* poignee) {
    moteur::Moteur& moteur = moteur::Moteur::depuis(poignee);
    poserServicesPlateforme(moteur.services());
    moteur.executer(moteur::cree<moteur::PorteeEtat>(moteur::cree<Brasto>()));
}
