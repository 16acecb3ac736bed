/*
 * Builds three navigation pieces. The first is a tab strip whose chosen tab sits in a white
 * rounded pill. The second is a bottom bar whose items show a red indicator over a label that can
 * carry a count, padded by the screen's bottom inset. The third is a dialog of table tiles, three
 * per row, where a tap closes the dialog with the table's index. Each tab, item or tile reports
 * its own index through one closure, used both for the tap and for the assistive activation.
 */
#include "ui/onglets.h"

#include "ui/boite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "theme/jetons.h"
#include "theme/jetons_tons.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"

#include <algorithm>
#include <cmath>

using namespace moteur;

namespace kit {

namespace {
// A tab for assistive tools: named by its label, saying whether it is the selected one.
PtrElement onglet_(std::string libelle, bool selectionne, std::function<void()> surAppui, PtrElement enfant) {
    // The same handler is given as `surAppui`, so activating the tab from an assistive tool does
    // what a tap does.
    return cree<Semantique>(InfosSemantiques{.libelle = std::move(libelle),
                                             .role = RoleSemantique::onglet,
                                             .selectionne = selectionne,
                                             .surAppui = std::move(surAppui)},
                            std::move(enfant));
}
} // namespace

std::string libelleAvecCompte(const std::string& libelle, int compte) {
    // Zero or negative counts leave the label bare: ("Tables", 3) gives "Tables (3)" and
    // ("Tables", 0) gives "Tables".
    return compte > 0 ? libelle + " (" + std::to_string(compte) + ")" : libelle;
}

PtrElement bandeOnglets(std::vector<std::string> libelles, std::optional<size_t> choisi,
                        std::function<void(size_t)> surTape, bool sombre) {
    Enfants onglets;
    for (size_t i = 0; i < libelles.size(); ++i) {
        // An empty or out-of-range `choisi` leaves every tab unselected.
        const bool oui = choisi && *choisi == i;
        // The chosen tab is ink on white; the others are white on the dark strip and muted on the
        // light one.
        const QColor couleur = oui ? Couleurs::encre : sombre ? Couleurs::blanc : Couleurs::attenue;
        DecorationBoite d;
        // Unselected tabs have no fill, so the strip's background shows through them.
        if (oui) {
            d.couleur = Couleurs::blanc.rgba();
            d.rayons = Rayons::tous(9);
        }
        PtrElement libelle =
            texte(libelles[i], {.style = jetons::texte(jetons::t14, {.couleur = couleur, .graisse = 800}),
                                .alignement = AlignementTexte::centre,
                                .lignesMax = 1,
                                .debordement = Debordement::ellipse});
        PtrElement onglet = boite({.alignement = Alignement::centre(),
                                   .remplissage = Marges{8, 0, 8, 0},
                                   .decoration = d,
                                   .hauteur = 40,
                                   .enfant = libelle});
        // A 6-px spacer goes before every tab but the first, so n tabs have n − 1 gaps.
        if (i > 0) onglets.push_back(cree<BoiteTaillee>(6.0, std::nullopt));
        auto choisir = [surTape, i] {
            if (surTape) surTape(i);
        };
        // Each tab is wrapped in `Etendu` in the row, while the spacers keep their fixed 6 px.
        onglets.push_back(cree<Etendu>(onglet_(libelles[i], oui, choisir, tape(onglet, choisir))));
    }
    DecorationBoite fond;
    fond.couleur = sombre ? Couleur(Couleurs::voileClair.rgba()) : Couleur(Couleurs::bordure.rgba());
    fond.rayons = Rayons::tous(12);
    // A 4-px padding shows the rounded strip colour around the tabs: the light veil on dark, the
    // border colour on light.
    return boite(
        {.remplissage = Marges::toutes(4), .decoration = fond, .enfant = rangee(std::move(onglets))});
}

PtrElement barreDuBas(std::vector<std::pair<std::string, int>> elements, std::optional<size_t> choisi,
                      std::function<void(size_t)> surTape) {
    return cree<Constructeur>([elements = std::move(elements), choisi,
                               surTape = std::move(surTape)](Contexte& ctx) -> PtrElement {
        // The bottom padding is the media's bottom inset, but never less than 12 px.
        const double bas = std::max(DonneesMedia::de(ctx).remplissage.bas, 12.0);
        Enfants items;
        for (size_t i = 0; i < elements.size(); ++i) {
            const bool oui = choisi && *choisi == i;
            DecorationBoite indicateur;
            // An unchosen item keeps a transparent indicator of the same 28 × 4 size, so labels
            // sit at the same height whether chosen or not.
            indicateur.couleur = oui ? Couleur(Couleurs::rouge.rgba()) : Couleur(Couleurs::transparent.rgba());
            indicateur.rayons = Rayons::tous(4);
            PtrElement libelle = texte(
                libelleAvecCompte(elements[i].first, elements[i].second),
                {.style = jetons::texte(
                     {13, 19.5}, {.couleur = oui ? Couleurs::encre : Couleurs::attenue, .graisse = 800}),
                 .alignement = AlignementTexte::centre,
                 .lignesMax = 1,
                 .debordement = Debordement::ellipse});
            // The indicator, a 2-px gap and the label are centred both ways in a column that takes
            // the full main size of the 54-px box.
            PtrElement contenu = colonne({boite({.decoration = indicateur, .largeur = 28, .hauteur = 4}),
                                          cree<BoiteTaillee>(std::nullopt, 2.0), libelle},
                                         0, AlignementTransversal::centre, AlignementPrincipal::centre,
                                         TailleAxePrincipal::max);
            auto choisir = [surTape, i] {
                if (surTape) surTape(i);
            };
            // The semantic name includes the count, matching the drawn label.
            items.push_back(
                cree<Etendu>(onglet_(libelleAvecCompte(elements[i].first, elements[i].second), oui, choisir,
                                     tape(cree<BoiteTaillee>(std::nullopt, 54.0, contenu), choisir))));
        }
        DecorationBoite d;
        d.couleur = Couleurs::blanc.rgba();
        // Only a 2-px top border separates the bar from the content above it.
        d.bordure = Bordure{.haut = {Couleurs::bordure.rgba(), 2}};
        return boite(
            {.remplissage = Marges{6, 6, 6, bas}, .decoration = d, .enfant = rangee(std::move(items))});
    });
}

} // namespace kit

// Opens a dialog of table tiles and answers what ouvrirDialogue<std::size_t> answers; a tile
// closes it with that table's index in `noms`.
QCoro::Task<std::optional<std::size_t>> choisirTable(Contexte& ctx, std::string titre,
                                                     std::vector<std::string> noms) {
    ContenuDialogue contenu = [noms = std::move(noms)](Contexte& ctx) -> PtrElement {
        // With no names, only a muted message is shown and no tile exists to close the dialog.
        if (noms.empty())
            return texte(
                "Aucune table possible.",
                {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})});
        // The closing handler uses the context the dialog content was built with, not the layout
        // builder's unused one.
        Contexte* dialogue = &ctx;
        return cree<ConstructeurMiseEnPage>(
            [noms, dialogue](Contexte&, const Contraintes& c) -> PtrElement {
                const double disponible = std::isfinite(c.maxLargeur) ? c.maxLargeur : c.minLargeur;
                // Three columns with two 8-px gaps: 316 px gives (316 − 16) / 3 = 100-px tiles.
                const double l = std::max(0.0, (disponible - 16) / 3);
                Enfants tuiles;
                for (std::size_t i = 0; i < noms.size(); ++i) {
                    const std::string& nom = noms[i];
                    DecorationBoite d;
                    d.couleur = Couleurs::blanc.rgba();
                    d.bordure = Bordure::toutes(Couleurs::bordure.rgba(), 2);
                    d.rayons = Rayons::tous(16);
                    // Each tile is tight at width l and at least 64 px tall, growing to fit a
                    // wrapped name.
                    PtrElement tuile =
                        boite({.alignement = Alignement::centre(),
                               .decoration = d,
                               .contraintes = Contraintes{l, l, 64, infini},
                               .enfant = texte(nom, {.style = jetons::texte(jetons::t18, {.titre = true}),
                                                     .alignement = AlignementTexte::centre})});
                    auto choisir = [dialogue, i] { fermerDialogue(*dialogue, i); };
                    tuiles.push_back(Semantique::bouton(nom, tape(tuile, choisir), choisir));
                }
                // The 8-px spacing matches the two gaps subtracted above, so three tiles fill a
                // row.
                return cree<RangeeRepliee>(8, std::move(tuiles), 0);
            });
    };
    return ouvrirDialogue<std::size_t>(ctx, std::move(contenu), std::move(titre));
}
