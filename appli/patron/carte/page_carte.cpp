#include "patron/carte/page_carte.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageCarte::construire(moteur::Contexte&) const {
    return pageAVenir("Carte");
}
