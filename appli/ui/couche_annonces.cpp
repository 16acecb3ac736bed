/*
 * Builds the toast layer and the drawing of one toast. CoucheAnnonces::construire places a column
 * of Bulle elements at the spot that placer gives. Each toast is padded below by ecart and keyed
 * by its number, and the column sits above the optional content. Bulle::construire takes colours
 * and icon from aspect by tone and draws a bordered, rounded, shadowed box. A tap or an assistive
 * press on it calls its own close callback, which the layer binds to that toast's number.
 */
#include "ui/couche_annonces.h"

#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "theme/jetons.h"
#include "theme/jetons_tons.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"

using moteur::cree;
using moteur::PtrElement;

namespace {

constexpr const char* coche = R"(<path d="M20 6 9 17l-5-5"/>)";
constexpr const char* cercle = R"(<circle cx="12" cy="12" r="10"/><line x1="12" y1="8" x2="12" y2="12"/>)"
                               R"(<line x1="12" y1="16" x2="12.01" y2="16"/>)";

} // namespace

PtrElement CoucheAnnonces::construire(moteur::Contexte& ctx) const {
    const moteur::Media media = moteur::DonneesMedia::de(ctx);
    // The inset is the top padding of the media data, so the column starts below it.
    const Place p = placer(media.taille.largeur, media.remplissage.haut);
    moteur::Enfants liste;
    for (const kit::BulleAnnonce& a : bulles) {
        std::function<void()> fermerBulle;
        // With no layer callback the toast gets an empty one and a tap on it does nothing;
        // otherwise each toast captures its own number with a copy of the callback.
        if (fermer) fermerBulle = [f = fermer, numero = a.numero] { f(numero); };
        liste.push_back(cree<moteur::Rembourrage>(moteur::Marges{0, 0, 0, ecart},
                                                  cree<kit::Bulle>(a, std::move(fermerBulle)),
                                                  moteur::Cle(int64_t(a.numero))));
    }
    // The column is only as tall as its toasts (minimal main size), and the stretched toasts all
    // take the width chosen by placer.
    auto colonne = moteur::colonne(std::move(liste), 0, moteur::AlignementTransversal::etirer,
                                   moteur::AlignementPrincipal::debut, moteur::TailleAxePrincipal::min);
    auto style = jetons::texte(jetons::t16);
    style.decoration = moteur::Decoration::aucune;
    moteur::Enfants enfants;
    // The content goes first so that the toasts paint above it.
    if (contenu) enfants.push_back(contenu);
    // Only left, top and width are fixed and the height is left to the column, so nothing below
    // the last toast is covered.
    enfants.push_back(cree<moteur::Positionne>(moteur::Bords{.gauche = p.gauche, .haut = p.haut, .largeur = p.largeur},
                                               cree<moteur::StyleTexteDefaut>(style, colonne)));
    return cree<moteur::Pile>(std::move(enfants), moteur::Alignement::hautGauche(), moteur::AjustementPile::etendre);
}

CoucheAnnonces::Place CoucheAnnonces::placer(double w, double t) {
    // Narrow screens keep 16 on each side: w 400 under an inset of 20 gives left 16, top 36, width
    // 368. Wider screens get a centred 356 column: w 1000 gives left 322 and top t + 24.
    if (w <= 600) return {16, t + 16, w - 32};
    return {(w - 356) / 2, t + 24, 356};
}

namespace kit {

Bulle::Aspect Bulle::aspect(TonBulle ton) {
    switch (ton) {
    case TonBulle::succes:
        return {CouleursAnnonces::succes.fond.rgba(), CouleursAnnonces::succes.bordure.rgba(),
                CouleursAnnonces::succes.texte.rgba(), coche};
    case TonBulle::info:
        return {CouleursAnnonces::info.fond.rgba(), CouleursAnnonces::info.bordure.rgba(),
                CouleursAnnonces::info.texte.rgba(), cercle};
    case TonBulle::attention:
        return {CouleursAnnonces::attention.fond.rgba(), CouleursAnnonces::attention.bordure.rgba(),
                CouleursAnnonces::attention.texte.rgba(), cercle};
    case TonBulle::erreur:
        // Error falls through to the return below, which also serves any value outside the four
        // tones.
        break;
    }
    return {CouleursAnnonces::erreur.fond.rgba(), CouleursAnnonces::erreur.bordure.rgba(),
            CouleursAnnonces::erreur.texte.rgba(), cercle};
}

PtrElement Bulle::construire(moteur::Contexte&) const {
    const Aspect a = aspect(annonce.ton);
    const QColor encre = a.texte.qt();
    moteur::DecorationBoite d;
    d.couleur = a.fond;
    d.bordure = moteur::Bordure::toutes(a.bordure, 1);
    d.rayons = moteur::Rayons::tous(8);
    d.ombres = {moteur::OmbreBoite{Couleurs::ombre.rgba(), {0, 4}, jetons::flouCss(12), 0}};
    auto ligne = moteur::rangee(
        {cree<Icone>(a.icone, 16, std::nullopt, encre), cree<moteur::BoiteTaillee>(6.0, std::nullopt),
         cree<moteur::Etendu>(texte(annonce.texte, {.style = jetons::texte({15, 20}, {.couleur = encre})}))},
        0, moteur::AlignementTransversal::centre);
    // Read out when it shows: a live region named by its text, which assistive tools close by pressing
    // it as a tap does.
    auto surTape = [f = fermer] {
        // Empty when the layer was given no callback.
        if (f) f();
    };
    return moteur::cree<moteur::Semantique>(
        moteur::InfosSemantiques{
            .role = moteur::RoleSemantique::aucun, .regionVivante = true, .surAppui = surTape},
        moteur::tape(boite({.remplissage = moteur::Marges::toutes(16), .decoration = d, .enfant = ligne}),
                     surTape));
}

} // namespace kit
