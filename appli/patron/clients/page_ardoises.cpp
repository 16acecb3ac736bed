#include "patron/clients/page_ardoises.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageArdoises::construire(moteur::Contexte&) const {
    return pageAVenir("Ardoises");
}
