#include "ecrans/caisse/ecran_caisse.h"

#include "ecrans/page_provisoire.h"

moteur::PtrElement EcranCaisse::construire(moteur::Contexte&) const {
    return pageProvisoire(integre ? "Caisse de la boutique" : "Caisse");
}
