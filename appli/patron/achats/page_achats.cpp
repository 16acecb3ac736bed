#include "patron/achats/page_achats.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageAchats::construire(moteur::Contexte&) const {
    return pageAVenir("Achats et marges");
}
