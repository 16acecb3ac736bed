#include "patron/stock/page_stock.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageStock::construire(moteur::Contexte&) const {
    return pageAVenir("Stock");
}
