/*
 * Builds a page that holds only a title and one line of text. A box filled with the page
 * background centres a column that is only as tall as its content: the title in the t30 title
 * style, an 8-px gap, then the line in muted t14 at weight 600.
 */
#include "ui/page_titre.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"

using namespace moteur;

PtrElement pageTitre(std::string titre, std::string ligne) {
    // TailleAxePrincipal::min keeps the column only as tall as its three children, so the box's
    // centre alignment places the whole block, not just its first line, in the middle of the page.
    return boite(
        {.alignement = Alignement::centre(),
         .couleur = Couleurs::fond.rgba(),
         .enfant = colonne({texte(std::move(titre), {.style = jetons::texte(jetons::t30, {.titre = true}),
                                                     .alignement = AlignementTexte::centre}),
                            cree<BoiteTaillee>(std::nullopt, 8.0),
                            texte(std::move(ligne),
                                  {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue,
                                                                        .graisse = 600}),
                                   .alignement = AlignementTexte::centre})},
                           0, AlignementTransversal::centre, AlignementPrincipal::centre,
                           TailleAxePrincipal::min)});
}
