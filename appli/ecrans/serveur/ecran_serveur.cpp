#include "ecrans/serveur/ecran_serveur.h"

#include "ecrans/page_provisoire.h"

moteur::PtrElement EcranServeur::construire(moteur::Contexte&) const {
    return pageProvisoire("Service en salle");
}
