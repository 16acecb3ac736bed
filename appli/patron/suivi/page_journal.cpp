#include "patron/suivi/page_journal.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageJournal::construire(moteur::Contexte&) const {
    return pageAVenir("Journal");
}
