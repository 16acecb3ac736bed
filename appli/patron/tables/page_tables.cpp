#include "patron/tables/page_tables.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageTables::construire(moteur::Contexte&) const {
    return pageAVenir("Tables et QR");
}
