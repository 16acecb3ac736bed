#include "patron/suivi/page_ventes.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageVentes::construire(moteur::Contexte&) const {
    return pageAVenir("Ventes en détail");
}
