// The kit's text inputs in their states (empty with a hint, filled, focused with the caret, with help
// text, code, hidden, several lines; search and quantity boxes), written as PNG under the build tree
// (galerie/kit-champs-r1.png and kit-champs-r1.5.png) for a look by eye.
#include "commun/parcours.h"
#include "kit_essai.h"
#include "ui/champs.h"
#include "ui/pave_pin.h"

#include "theme/jetons.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/saisie/editable.h"

using namespace essai_kit;
using moteur::Enfants;
using moteur::PtrElement;

namespace {

// The fields keep pointers into this struct, so it has to outlive the mounted tree. `vide` is
// bound to two inputs (the first field and the second small numeric box), so text typed into one
// would show in the other.
struct Controleurs {
    moteur::ControleurTexte vide, nom{"Awa Kossi"}, focalise{"Table 12"}, code{"123"}, secret{"1234"},
        note{"Sans piment, sauce à part."}, recherche, quantite{"3"}, montant{"12500"};
    // This is handed to the multi-line editor through `.focus`. The other inputs get no focus node
    // here.
    moteur::NoeudFocus noteFocus;
};

// Builds a row of three parts: the left column of fields, the right column of other inputs, and a
// PIN pad at a fixed width of 320.
PtrElement galerieChamps(Controleurs& c) {
    using namespace moteur;
    // Stroke markup shared as the icon of the search box and of the second small numeric box.
    const std::string loupe = "<circle cx=\"11\" cy=\"11\" r=\"8\"/><path d=\"m21 21-4.3-4.3\"/>";
    // Left column: empty with a hint, filled, focused on mount through `autofocus`, and
    // digits-only with help text under it.
    Enfants gauche{
        cree<Champ>(ChampsChamp{.libelle = "Nom du client", .controleur = &c.vide, .indication = "Ex. Awa"}),
        cree<Champ>(ChampsChamp{.libelle = "Client", .controleur = &c.nom}),
        cree<Champ>(ChampsChamp{.libelle = "Table (focalisé)", .controleur = &c.focalise, .autofocus = true}),
        cree<Champ>(ChampsChamp{.libelle = "Fond de caisse (F)",
                                .controleur = &c.montant,
                                .indication = "0",
                                .aide = "Ce qu’il y a dans le tiroir à l’ouverture.",
                                .chiffres = true}),
    };
    // Right column: a code limited to 6 characters, a masked 4-digit entry, and a bare multi-line
    // editor wrapped in a bordered white box of fixed height 100. After those come the search box
    // and a row of two boxes with fixed widths of 72 and 104, 8 apart.
    Enfants droite{
        cree<Champ>(ChampsChamp{.libelle = "Code de liaison",
                                .controleur = &c.code,
                                .indication = "000000",
                                .longueurMax = 6,
                                .code = true}),
        cree<Champ>(ChampsChamp{.libelle = "Code à 4 chiffres",
                                .controleur = &c.secret,
                                .longueurMax = 4,
                                .masque = true,
                                .chiffres = true}),
        boite({.remplissage = Marges::symetriques(12, 8),
               .decoration = DecorationBoite{.couleur = 0xFFFFFFFF,
                                             .bordure = Bordure::toutes(0xFFE1E7F5, 2),
                                             .rayons = Rayons::tous(12)},
               .hauteur = 100,
               .enfant = cree<EditableTextSimple>(
                   ChampsEditableTextSimple{.controleur = &c.note,
                                            .focus = &c.noteFocus,
                                            .style = jetons::texte(jetons::t16, {.graisse = 600}),
                                            .indication = "Une note pour la cuisine",
                                            .multiligne = true,
                                            .libelle = "Note pour la cuisine"})}),
        cree<BoiteSaisie>(ChampsBoiteSaisie{.controleur = &c.recherche,
                                            .indication = "Rechercher un plat",
                                            .hauteurMin = 52,
                                            .icone = loupe}),
        rangee({cree<BoiteTaillee>(
                    72, std::nullopt,
                    cree<BoiteSaisie>(ChampsBoiteSaisie{
                        .controleur = &c.quantite, .indication = "0", .hauteurMin = 48, .chiffres = true})),
                cree<BoiteTaillee>(104, std::nullopt,
                                   cree<BoiteSaisie>(ChampsBoiteSaisie{.controleur = &c.vide,
                                                                       .indication = "–",
                                                                       .hauteurMin = 48,
                                                                       .icone = loupe,
                                                                       .chiffres = true}))},
               8),
    };
    // The two `Etendu` columns share the width left after the padding, the pad and the gaps: 1100
    // − 2 × 16 − 320 − 2 × 24 = 700. The row aligns its children at the top, so the columns keep
    // their own heights.
    return cree<Rembourrage>(
        Marges::toutes(16),
        rangee({cree<Etendu>(colonne(gauche, 16, AlignementTransversal::etirer)),
                cree<Etendu>(colonne(droite, 16, AlignementTransversal::etirer)),
                cree<BoiteTaillee>(320, std::nullopt, cree<PavePin>([](const std::string&) {}))},
               24, AlignementTransversal::debut));
}

} // namespace

// One PNG per ratio, each from a fresh tree and fresh controllers, so both images start from the
// same texts.
GALERIE(KitChampsGalerie, Png) {
    chargerPolices();
    for (double r : {1.0, 1.5}) {
        Controleurs c;
        // The size is 1100 × 480 in logical pixels, and the device image is scaled by `r`.
        moteur::Testeur testeur({1100, 480}, r);
        // The tinted box under the gallery fills the whole stack, so every pixel the fields leave
        // bare is painted.
        testeur.monter(moteur::cree<moteur::Pile>(Enfants{boite({.couleur = 0xFFF3F5FB}), galerieChamps(c)},
                                                  moteur::Alignement::hautGauche(),
                                                  moteur::AjustementPile::etendre));
        // The focused field keeps the focus (the pad takes it when first shown, the field after).
        testeur.taper(testeur.trouver([&](moteur::Noeud& n) {
            // The match is on the controller's address, so only the field bound to `focalise`
            // qualifies. Matching on `vide` would hit two inputs.
            auto* e = dynamic_cast<const moteur::TexteEditable*>(&n.element());
            return e && e->controleur == &c.focalise;
        }));
        // Checked before saving, so an image built with layout or paint errors still fails the
        // test.
        EXPECT_TRUE(testeur.erreurs.empty());
        // `arg(double)` prints 1.0 as "1" and 1.5 as "1.5", giving the two file names.
        const QString chemin = dossierGalerie() + QStringLiteral("/kit-champs-r%1.png").arg(r);
        EXPECT_TRUE(testeur.enregistrerPng(chemin)) << chemin.toStdString();
    }
}
