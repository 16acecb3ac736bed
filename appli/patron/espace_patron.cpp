#include "patron/espace_patron.h"

#include "ui/page_titre.h"

moteur::PtrElement EspacePatron::construire(moteur::Contexte&) const {
    return pageTitre("Espace patron", texteBientot);
}
