#include "patron/equipe/page_validations.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageValidations::construire(moteur::Contexte&) const {
    return pageAVenir("Validations");
}
