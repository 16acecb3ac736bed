#include "patron/clients/page_clients.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageClients::construire(moteur::Contexte&) const {
    return pageAVenir("Clients");
}
