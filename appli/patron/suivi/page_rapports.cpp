#include "patron/suivi/page_rapports.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageRapports::construire(moteur::Contexte&) const {
    return pageAVenir("Rapports et export");
}
