#include "patron/suivi/page_aujourdhui.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageAujourdhui::construire(moteur::Contexte&) const {
    return pageAVenir("Aujourd’hui");
}
