#include "patron/equipe/page_personnel.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PagePersonnel::construire(moteur::Contexte&) const {
    return pageAVenir("Personnel");
}
