#include "patron/equipe/page_appareils.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageAppareils::construire(moteur::Contexte&) const {
    return pageAVenir("Appareils");
}
