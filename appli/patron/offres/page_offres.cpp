#include "patron/offres/page_offres.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageOffres::construire(moteur::Contexte&) const {
    return pageAVenir("Offres");
}
