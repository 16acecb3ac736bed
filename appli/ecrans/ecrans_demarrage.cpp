/*
 * Builds two startup screens on a shared centred column: an error message with a retry button, and
 * a notice for a device paired as a relay box that offers to pair it another way. The column is
 * capped at 384 px for the error and 512 px for the relay notice. Each screen passes its callback
 * straight to its one button.
 */
#include "ecrans/ecrans_demarrage.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"

using namespace moteur;

namespace {

// A centred column of at most `largeur` px, as tall as its content, its children full width; in a
// narrow window it keeps 16 px from the edges.
PtrElement colonneCentree(double largeur, Enfants enfants) {
    return cree<Rembourrage>(
        Marges::toutes(16),
        cree<Centrer>(cree<BoiteContrainte>(Contraintes{0, largeur, 0, infini},
                                            colonne(std::move(enfants), 0, AlignementTransversal::etirer,
                                                    AlignementPrincipal::debut, TailleAxePrincipal::min))));
}

} // namespace

// The message is centred in bold, and the Réessayer button calls reessayer as given.
PtrElement EcranErreur::construire(Contexte&) const {
    return boite(
        {.couleur = Couleurs::fond.rgba(),
         .enfant = colonneCentree(
             384, {texte(message, {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                   .alignement = AlignementTexte::centre}),
                   espaceVertical(16),
                   cree<Centrer>(cree<Bouton>(ChampsBouton{.libelle = "Réessayer", .onTap = reessayer}))})});
}

// The sentence is built from spans sharing the normal style, with only the role in bold. Example:
// device "Caisse 1" in venue "Le Maquis" reads « Caisse 1 » est lié comme boîtier relais de Le
// Maquis.
PtrElement EcranRelais::construire(Contexte&) const {
    const QColor blanc = Couleurs::blanc;
    const StyleTexte normal = jetons::texte(jetons::t16, {.couleur = blanc, .graisse = 600});
    // A copy of the normal style, so only the weight differs.
    StyleTexte gras = normal;
    gras.graisse = 800;
    SpanTexte phrase(QString(), normal,
                     {SpanTexte(QStringLiteral("« ") + QString::fromStdString(nomAppareil) +
                                QStringLiteral(" » est lié comme ")),
                      SpanTexte(QStringLiteral("boîtier relais"), gras),
                      SpanTexte(QStringLiteral(" de ") + QString::fromStdString(nomEtablissement) +
                                QStringLiteral("."))});
    // The ink background and yellow title match the loading screen; the secondary button calls
    // lierAutrement.
    return boite(
        {.couleur = Couleurs::encre.rgba(),
         .enfant = colonneCentree(
             512,
             {texte("Boîtier relais", {.style = jetons::texte(jetons::t30, {.couleur = Couleurs::jaune,
                                                                            .titre = true})}),
              espaceVertical(12), cree<Texte>(phrase, ChampsTexte{.style = normal}), espaceVertical(12),
              cree<::Opacite>(0.85,
                            texte("Le boîtier se met en service depuis sa propre page, sur le Wi-Fi du "
                                  "restaurant. Cet écran n’a rien à faire : liez-le plutôt comme caisse, "
                                  "téléphone ou écran cuisine.",
                                  {.style = jetons::texte(jetons::t14, {.couleur = blanc})})),
              espaceVertical(20),
              cree<Bouton>(ChampsBouton{
                  .libelle = "Lier autrement", .variante = Variante::secondaire, .onTap = lierAutrement})})});
}
