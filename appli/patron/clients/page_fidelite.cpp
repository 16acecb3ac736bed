#include "patron/clients/page_fidelite.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageFidelite::construire(moteur::Contexte&) const {
    return pageAVenir("Zimo Fidélité");
}
