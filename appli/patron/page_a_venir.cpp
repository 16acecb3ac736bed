/*
 * Builds the page of a section not made yet: the owner header with the given title, then an
 * empty-state message, in a column no taller than its content.
 */
#include "patron/page_a_venir.h"

#include "patron/kit/elements.h"

#include "moteur/elements/flex.h"

moteur::PtrElement pageAVenir(std::string titre) {
    using namespace moteur;
    return colonne({cree<patron::EntetePatron>(patron::ChampsEntetePatron{.titre = std::move(titre)}),
                    cree<patron::VidePatron>("Cette page arrive bientôt.",
                                             "Elle est déjà prête dans l’espace patron sur le web.")},
                   0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
}
