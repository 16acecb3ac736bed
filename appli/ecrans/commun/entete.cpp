/*
 * Lays out the header as a column inside an ink-coloured box. The first row holds the title and
 * subtitle block, a 12-pixel gap and the member menu. When tabs are given, they follow after a
 * 12-pixel vertical gap. The top padding adds the media's top inset to 16 so the content clears
 * the system area.
 */
#include "ecrans/commun/entete.h"

#include "ecrans/commun/menu_membre.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"

using namespace moteur;

PtrElement Entete::construire(Contexte& ctx) const {
    const double haut = DonneesMedia::de(ctx).remplissage.haut;
    // The subtitle is white at 85 % opacity.
    QColor blanc85 = Couleurs::blanc;
    blanc85.setAlphaF(0.85);
    // The title is exposed as a heading. Both lines are cut to one line with an ellipsis, and the
    // column takes only the height it needs.
    auto bloc = colonne(
        {Semantique::entete(
             titre,
             texte(titre, {.style = jetons::texte(jetons::t24, {.couleur = Couleurs::jaune, .titre = true}),
                           .lignesMax = 1,
                           .debordement = Debordement::ellipse})),
         texte(sousTitre, {.style = jetons::texte({13, 19.5}, {.couleur = blanc85, .graisse = 600}),
                           .lignesMax = 1,
                           .debordement = Debordement::ellipse})},
        0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
    // Etendu gives the text block the width left over, so the member menu keeps its own size.
    Enfants contenu{rangee({cree<Etendu>(bloc), cree<BoiteTaillee>(12.0, std::nullopt), cree<MenuMembre>()},
                           0, AlignementTransversal::centre)};
    if (onglets) {
        contenu.push_back(cree<BoiteTaillee>(std::nullopt, 12.0));
        contenu.push_back(onglets);
    }
    return boite({.remplissage = Marges{20, haut + 16, 20, 14},
                  .couleur = Couleurs::encre.rgba(),
                  .enfant = colonne(std::move(contenu), 0, AlignementTransversal::etirer,
                                    AlignementPrincipal::debut, TailleAxePrincipal::min)});
}
