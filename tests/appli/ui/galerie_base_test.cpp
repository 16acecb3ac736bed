// The base elements of the kit in their states, written as PNG under the build tree
// (galerie/kit-base-r1.png and kit-base-r1.5.png) for a look by eye.
#include "commun/parcours.h"
#include "kit_essai.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/opacite.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/tableau.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "theme/jetons.h"

using namespace essai_kit;
using moteur::Enfants;
using moteur::PtrElement;

namespace {

// Wraps texte with the style jetons::texte builds from a size and options, so gallery labels
// default to size t16 with no options and each call overrides only what differs.
PtrElement t(const std::string& s, jetons::Taille taille = jetons::t16, jetons::OptionsTexte o = {}) {
    return texte(s, {.style = jetons::texte(taille, o)});
}

// Builds the whole sample sheet: two columns inside 16 px of padding, the left one with branding,
// cards and an empty state, the right one with controls, icons, a table, a grid, buttons and
// badges.
PtrElement galerieBase() {
    using namespace moteur;
    // SVG path markup passed to Icone; each string is reused at several sizes and colours so the
    // same shape can be compared across them.
    const std::string plus = "<path d=\"M5 12h14\"/><path d=\"M12 5v14\"/>";
    const std::string cloche =
        "<path d=\"M6 8a6 6 0 0 1 12 0c0 7 3 9 3 9H3s3-2 3-9\"/><path d=\"M10.3 21a1.94 1.94 0 0 0 3.4 0\"/>";
    // Twelve cells read row by row; with colonnes = 3 in TableauAuto they form four rows, the
    // first being the header.
    Enfants cases;
    for (const char* c : {"Plat", "Qté", "Montant", "Poulet braisé", "2", "7 000 F", "Alloco", "1", "1 500 F",
                          "Jus de bissap", "3", "2 250 F"})
        cases.push_back(t(c, jetons::t14));
    // Seven identical rounded tiles labelled from "Table 1" to "Table 7" (i + 1), all 36 high.
    Enfants grille;
    for (int i = 0; i < 7; ++i)
        grille.push_back(
            boite({.alignement = Alignement::centre(),
                   .decoration = DecorationBoite{.couleur = 0xFFE4EBFC, .rayons = Rayons::tous(10)},
                   .hauteur = 36,
                   .enfant = t("Table " + std::to_string(i + 1), jetons::t14)}));
    // Left column: the band and logo row, a card whose colonne stretches its children so the
    // wrapped paragraph takes the card's width, a tinted alert card, then the empty-state element.
    Enfants colonneG{
        cree<BandeBx>(12),
        rangee({cree<Logo>(), t("Brasto", jetons::t24, {.titre = true})}, 12),
        moteur::cree<Carte>(
            colonne({cree<DeuxBouts>(t("Table 4", jetons::t20, {.graisse = 800}),
                                     t("il y a 12 min", jetons::t14, {.couleur = Couleurs::attenue})),
                     boite({.hauteur = 8}),
                     texte("Trois plats, deux boissons et un dessert pour la table du fond, "
                           "servis ensemble.",
                           {.style = jetons::texte({15, 22.5})})},
                    0, AlignementTransversal::etirer)),
        moteur::cree<Carte>(t("Alerte : caisse non clôturée", jetons::t16, {.couleur = Couleurs::rougeFonce}),
                            0xFFFDE4E1),
        cree<::Vide>("Aucune commande", "Les commandes du jour s’affichent ici."),
    };
    // Right column: a checked and an unchecked box with their labels, icons at different sizes and
    // colours, avatars, a boxed text with both a contour and a border, half and full opacity side
    // by side, and underlined and mixed-style text. The last button has no onTap, unlike the
    // others beside it.
    Enfants colonneD{
        cree<RangeeRepliee>(
            8, Enfants{cree<CaseACocher>(true, nullptr, moteur::Cle{}, "Cochée"), t("Cochée", jetons::t14),
                       cree<CaseACocher>(false, nullptr, moteur::Cle{}, "Vide"), t("Vide", jetons::t14),
                       cree<Icone>(plus, 24), cree<Icone>(cloche, 20, std::nullopt, Couleurs::primaire),
                       cree<Icone>(plus, 18, 20.0, Couleurs::rouge), cree<Avatar>("AK", 40),
                       cree<Avatar>("J", 48, jetons::t18)}),
        cree<RangeeRepliee>(8, Enfants{t("Titre poussé"), t("Fin", jetons::t14)}, 0.5, false, 0),
        boite({.contour = Contour{0xFF1F4FD1, 3, 2},
               .remplissage = Marges::symetriques(12, 6),
               .decoration = DecorationBoite{.couleur = 0xFFFFFFFF,
                                             .bordure = Bordure::toutes(0xFFE1E7F5, 1.5),
                                             .rayons = Rayons::tous(12)},
               .marge = Marges::toutes(5),
               .enfant = t("Boîte à contour")}),
        rangee(
            {cree<::Opacite>(0.5, boite({.couleur = 0xFFE63B2E, .largeur = 40, .hauteur = 24})),
             cree<::Opacite>(1, boite({.couleur = 0xFFE63B2E, .largeur = 40, .hauteur = 24})),
             texte("Souligné", {.style = jetons::texte(jetons::t16), .souligne = true}),
             texte("petit", {.style = jetons::texte({13, 19.5}), .styleLigne = jetons::texte({15, 22.5})})},
            12),
        cree<TableauAuto>(std::nullopt,
                          ChampsTableau{.colonnes = 3, .aDroite = {1, 2}, .espace = 1, .cases = cases}),
        cree<Grille>(3, 8, grille),
        cree<RangeeRepliee>(
            8,
            Enfants{cree<Bouton>(ChampsBouton{.libelle = "Encaisser", .onTap = [] {}}),
                    cree<Bouton>(ChampsBouton{
                        .libelle = "Plus tard", .variante = Variante::secondaire, .onTap = [] {}}),
                    cree<Bouton>(ChampsBouton{.libelle = "Annuler",
                                              .variante = Variante::danger,
                                              .taille = TailleBouton::grand,
                                              .onTap = [] {}}),
                    cree<Bouton>(ChampsBouton{.libelle = "Ajouter",
                                              .variante = Variante::bleu,
                                              .icone = cree<Icone>(plus, 20, std::nullopt, Couleurs::blanc),
                                              .onTap = [] {}}),
                    cree<Bouton>(
                        ChampsBouton{.libelle = "Fermer", .variante = Variante::discret, .onTap = [] {}}),
                    cree<Bouton>(ChampsBouton{.libelle = "Désactivé"}),
                    cree<Badge>("Payée", CouleurBadge::vert), cree<Badge>("Refusée", CouleurBadge::rouge),
                    cree<Badge>("En file", CouleurBadge::jaune), cree<Badge>("Ouverte", CouleurBadge::bleu),
                    cree<Badge>("Fermée", CouleurBadge::gris)}),
    };
    // Both columns are wrapped in Etendu so they share the row's width, and
    // AlignementTransversal::debut keeps them aligned at the top whatever their heights.
    return cree<Rembourrage>(Marges::toutes(16),
                             rangee({cree<Etendu>(colonne(colonneG, 12, AlignementTransversal::etirer)),
                                     cree<Etendu>(colonne(colonneD, 12, AlignementTransversal::etirer))},
                                    16, AlignementTransversal::debut));
}

} // namespace

// Renders the sheet at ratios 1 and 1.5 on a 760×700 logical screen and writes one PNG per ratio.
GALERIE(KitBaseGalerie, Png) {
    chargerPolices();
    for (double r : {1.0, 1.5}) {
        moteur::Testeur testeur({760, 700}, r);
        // The plain box sits under the gallery in a Pile with AjustementPile::etendre, painting
        // the background behind everything.
        testeur.monter(moteur::cree<moteur::Pile>(Enfants{boite({.couleur = 0xFFF3F5FB}), galerieBase()},
                                                  moteur::Alignement::hautGauche(),
                                                  moteur::AjustementPile::etendre));
        // Layout errors fail the test even though the image is still written, so an overflow is
        // not left to the eye alone.
        EXPECT_TRUE(testeur.erreurs.empty());
        // The ratio goes into the name through arg: 1.0 gives "kit-base-r1.png" and 1.5 gives
        // "kit-base-r1.5.png".
        const QString chemin = dossierGalerie() + QStringLiteral("/kit-base-r%1.png").arg(r);
        // enregistrerPng reports failure as false; the path is streamed into the failure message
        // to show which file could not be written.
        EXPECT_TRUE(testeur.enregistrerPng(chemin)) << chemin.toStdString();
    }
}
