#include "ecrans/cuisine/ecran_cuisine.h"

#include "ecrans/page_provisoire.h"

moteur::PtrElement EcranCuisine::construire(moteur::Contexte&) const {
    return pageProvisoire("Écran cuisine");
}
