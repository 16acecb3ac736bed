#include "patron/equipe/page_equipe.h"

#include "patron/page_a_venir.h"

moteur::PtrElement PageEquipe::construire(moteur::Contexte&) const {
    return pageAVenir("Équipe");
}
