#include "patron/factures/page_factures.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageFactures::construire(moteur::Contexte&) const {
    return pageAVenir("Facture normalisée");
}
