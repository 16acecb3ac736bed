#include "patron/suivi/page_a_verifier.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageAVerifier::construire(moteur::Contexte&) const {
    return pageAVenir("À vérifier");
}
