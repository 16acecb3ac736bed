#include "ecrans/ecran_leger.h"

#include "ecrans/page_provisoire.h"

moteur::PtrElement EcranLeger::construire(moteur::Contexte&) const {
    return pageProvisoire("Mode léger");
}
