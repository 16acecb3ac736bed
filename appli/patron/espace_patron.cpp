#include "patron/espace_patron.h"

#include "ecrans/page_provisoire.h"

moteur::PtrElement EspacePatron::construire(moteur::Contexte&) const {
    return pageProvisoire("Espace patron");
}
