#include "patron/reglages/page_reglages.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageReglages::construire(moteur::Contexte&) const {
    return pageAVenir("Réglages");
}
