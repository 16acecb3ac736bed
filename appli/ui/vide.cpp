/*
 * Builds the empty state: a bold 16 title, then, only when a text is given, a 4-px spacer and a
 * muted 14 line, both centred. The column stretches its children across and takes its minimum
 * main-axis size, inside a dashed border over a 60 % white fill with symmetric margins of 16 and
 * 32.
 */
#include "ui/vide.h"

#include "ui/bordure_tirets.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"

auto ::Vide::construire(moteur::Contexte&) const -> moteur::PtrElement {
    moteur::Enfants lignes{::texte(titre, {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                           .alignement = moteur::AlignementTexte::centre})};
    if (texte) {
        lignes.push_back(moteur::cree<moteur::BoiteTaillee>(std::nullopt, 4.0));
        lignes.push_back(::texte(*texte, {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue}),
                                          .alignement = moteur::AlignementTexte::centre}));
    }
    return moteur::cree<BordureTirets>(
        Couleurs::contourLibre.rgba(), 18, moteur::Couleur(Couleurs::blanc.rgba()).avecOpacite(0.6), moteur::Marges::symetriques(16, 32),
        moteur::colonne(std::move(lignes), 0, moteur::AlignementTransversal::etirer,
                        moteur::AlignementPrincipal::debut, moteur::TailleAxePrincipal::min));
}
