/*
 * Builds the modal sheet route and its widget, and a yes/no confirmation on top of them.
 * detail::routeFeuille wraps a Feuille in a route behind a scrim barrier. Feuille::construire
 * sizes a card from the media data and stacks a header (title, optional description, close button)
 * over the caller's content in a scrolling column. Content closes the sheet with fermerFeuille
 * from a context under the route, that value comes back from ouvrirFeuille, and confirmerPatron
 * turns it into a bool.
 */
#include "patron/kit/feuille.h"

#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/dialogue.h"
#include "ui/icone.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/modales.h"

using namespace moteur;
namespace P = CouleursPatron;

namespace patron {

namespace {
const std::string kCroix = R"(<path d="M18 6 6 18"/><path d="m6 6 12 12"/>)";
}

namespace detail {

std::shared_ptr<Route> routeFeuille(ContenuFeuille contenu, std::string titre, std::optional<std::string> description,
                                    bool large) {
    // The builder owns moved copies of the title, description and content, so every build of the
    // route makes a fresh Feuille from the same inputs. The barrier takes the scrim colour and the
    // label "Fermer".
    return moteur::routeFeuille(
        [contenu = std::move(contenu), titre = std::move(titre), description = std::move(description),
         large](Contexte&) -> PtrElement { return cree<Feuille>(titre, description, large, contenu); },
        Barriere{Couleur(P::voile.rgba()), true, "Fermer"});
}

} // namespace detail

PtrElement Feuille::construire(Contexte& ctx) const {
    const Media media = DonneesMedia::de(ctx);
    // K, the bottom inset, becomes outer padding under the whole sheet. S, the bottom padding, is
    // added inside the scroll only on a narrow screen, where the sheet touches the bottom edge.
    const double K = media.encarts.bas;
    const double S = media.remplissage.bas;
    const bool estLarge = jetons::estLarge(media.taille.largeur);
    const double largeurMax = estLarge ? (large ? 768.0 : 512.0) : media.taille.largeur;
    const double largeur = std::min(largeurMax, media.taille.largeur);
    // The sheet may take 92% of the height left above K, floored at 0. An 800 px screen with K =
    // 300 allows 0.92 × 500 = 460 px; a K above the height gives 0 rather than a negative bound.
    const double hauteurMax = std::max(0.0, 0.92 * (media.taille.hauteur - K));

    Enfants textes{texte(titre, {.style = jetons::texte(jetons::t(22, 27.5), {.couleur = P::encre, .titre = true})})};
    if (description)
        textes.push_back(texte(*description, {.style = jetons::texte(jetons::t(14, 20), {.couleur = P::attenue})}));
    auto demanderFermeture = [&ctx] {
        if (Route* route = Route::de(ctx)) route->demanderFermeture();
    };
    PtrElement fermer = Semantique::bouton(
        "Fermer",
        tape(boite({.alignement = Alignement::centre(),
                    .decoration = DecorationBoite{.couleur = P::blanc.rgba(), .forme = Forme::cercle},
                    .largeur = 44,
                    .hauteur = 44,
                    .enfant = cree<Icone>(kCroix, 20, std::nullopt, P::encre)},
                   Cle("fermer-feuille")),
             demanderFermeture),
        demanderFermeture);
    PtrElement entete =
        rangee({cree<Etendu>(colonne(std::move(textes), 4, AlignementTransversal::debut, AlignementPrincipal::debut,
                                     TailleAxePrincipal::min)),
                cree<BoiteTaillee>(12.0, std::nullopt), fermer},
               0, AlignementTransversal::debut);
    // The content runs inside a Constructeur, so it is called with its own context below the
    // route, which fermerFeuille needs. It inherits the 16 px ink text style.
    PtrElement corps = cree<StyleTexteDefaut>(jetons::texte(jetons::t16, {.couleur = P::encre}),
                                              cree<Constructeur>([c = contenu](Contexte& x) { return c(x); }));
    const double r = 22;
    auto defile = cree<DefilementSimple>(cree<Rembourrage>(
        Marges{20, 20, 20, 20 + (estLarge ? 0 : S)},
        colonne({entete, cree<BoiteTaillee>(std::nullopt, 16.0), corps}, 0, AlignementTransversal::etirer,
                AlignementPrincipal::debut, TailleAxePrincipal::min)));
    // The width is fixed and the height runs from 0 to hauteurMax, so taller content scrolls
    // inside DefilementSimple. A wide screen rounds all four corners; a narrow one sets only the
    // first two radii.
    PtrElement feuille = boite({.decoration = DecorationBoite{.couleur = P::toile.rgba(),
                                                              .rayons = estLarge ? Rayons::tous(r) : Rayons{r, r, 0, 0},
                                                              .ombres = ombreXl},
                                .contraintes = Contraintes{largeur, largeur, 0, hauteurMax},
                                .enfant = defile},
                               Cle("feuille"));
    return cree<Rembourrage>(Marges{0, 0, 0, K},
                             cree<Aligner>(estLarge ? Alignement::centre() : Alignement::basCentre(), feuille));
}

QCoro::Task<bool> confirmerPatron(Contexte& ctx, std::string titre, std::string description, std::string action) {
    ContenuFeuille contenu = [action](Contexte&) -> PtrElement {
            // Each button sits in its own Constructeur, so its onTap captures a context c below
            // the sheet's route. From there fermerFeuille(c, valeur) closes the sheet with true or
            // false.
            auto bouton = [](std::string libelle, Variante v, bool valeur, const char* cle) {
                return cree<Constructeur>([=](Contexte& c) -> PtrElement {
                    return cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                     .variante = v,
                                                     .hauteur = 44,
                                                     .onTap = [&c, valeur] { fermerFeuille(c, valeur); }},
                                        Cle(cle));
                });
            };
            return cree<RangeeRepliee>(12,
                                       Enfants{bouton("Annuler", Variante::secondaire, false, "annuler"),
                                               bouton(action, Variante::danger, true, "confirmer")},
                                       0.5, true);
    };
    std::optional<std::string> texte = std::move(description);
    const std::optional<bool> choix =
        co_await ouvrirFeuille<bool>(ctx, std::move(contenu), std::move(titre), std::move(texte));
    // A sheet closed by its cross, the scrim or the back action yields no value, which is read
    // here as false.
    co_return choix.value_or(false);
}

} // namespace patron
