#include "patron/suivi/page_groupe.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageGroupe::construire(moteur::Contexte&) const {
    return pageAVenir("Tous mes établissements");
}
