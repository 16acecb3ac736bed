#include "patron/suivi/page_clotures.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageClotures::construire(moteur::Contexte&) const {
    return pageAVenir("Clôtures");
}
