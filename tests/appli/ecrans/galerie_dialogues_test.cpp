// A gallery of the toasts of every kind, two stacked dialogs over their scrim, the tab strips and
// the bottom bar, written as PNG under the build tree (galerie/kit-dialogues-*.png) for a look by eye.
#include "commun/parcours.h"
#include "appli/ui/kit_essai.h"
#include "annonces_affichees.h"
#include "etat/annonces.h"
#include "ui/dialogue.h"
#include "ui/onglets.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"

using namespace essai_kit;
using namespace moteur;
using namespace std::chrono_literals;

GALERIE(KitDialoguesGalerie, Png) {
    chargerPolices();
    // Each ratio writes its own file, kit-dialogues-r1.png or kit-dialogues-r1.5.png.
    for (const double r : {1.0, 1.5}) {
        Testeur t({1280, 800}, r);
        using Paires = std::vector<std::pair<int, std::string>>;
        using Items = std::vector<std::tuple<int, std::string, int>>;
        auto page = [](Contexte&) -> PtrElement {
            DecorationBoite encre;
            // An opaque ink backdrop (alpha FF) under the second tab strip, the same colour the
            // header's band is checked against.
            encre.couleur = 0xFF10204F;
            // 20 all round, three children 16 apart, held to their minimum height along the
            // column.
            return cree<Rembourrage>(
                Marges::toutes(20),
                colonne(
                    {cree<Onglets<int>>(Paires{{1, "Salle"}, {2, "À emporter"}, {3, "Comptoir"}}, 2, nullptr),
                     boite(
                         {.remplissage = Marges::toutes(12),
                          .decoration = encre,
                          .enfant = cree<Onglets<int>>(Paires{{1, "Plan"}, {2, "Liste"}}, 1, nullptr, true)}),
                     cree<BoiteTaillee>(
                         390.0, std::nullopt,
                         cree<BarreBas<int>>(Items{{1, "Salle", 0}, {2, "Alertes", 3}, {3, "Caisse", 0}}, 1,
                                             nullptr))},
                    16, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min));
        };
        OrdonnanceurMicrotaches ordonnanceur;
        Conteneur conteneur{ordonnanceur};
        // The toasts are raised through the same container that the state scope below hands to the
        // screen.
        const Annonces annonces = annoncesDe(conteneur);
        // The toast layer goes in the navigator beside the page, so toasts draw above the dialogs
        // pushed onto it.
        t.monter(cree<PorteeEtat>(conteneur, cree<Navigateur>(cree<Constructeur>(page, "page"), cree<AnnoncesAffichees>())));
        auto texteCourt = [](Contexte&) -> PtrElement {
            return texte("Le contenu du dialogue : champs, boutons, listes.");
        };
        // A wide dialog first, then a second one opened on the same page to stack over it and its
        // scrim; each gets 300 ms to settle before the next step.
        t.suivre(ouvrirDialogue<int>(*t.parCle("page"), texteCourt, "Encaisser · Table 4",
                                     {.description = "Reste à payer : 12 500 F", .large = true}));
        t.avancer(300ms);
        t.suivre(ouvrirDialogue<int>(*t.parCle("page"), texteCourt, "Motif", {.description = "Pourquoi ?"}));
        t.avancer(300ms);
        // One toast of each of the four kinds, then a pump so all of them are laid out before the
        // capture.
        annonces.succes("Paiement enregistré.");
        annonces.info("Aucune imprimante réglée pour cela sur cet appareil : menu, puis « Imprimantes ».");
        annonces.attention("Le boîtier ne répond pas.");
        annonces.erreur("Une erreur est survenue.");
        t.pomper();
        const QString chemin =
            dossierGalerie() + QStringLiteral("/kit-dialogues-r%1.png").arg(r == 1 ? "1" : "1.5");
        EXPECT_TRUE(t.enregistrerPng(chemin)) << chemin.toStdString();
        EXPECT_TRUE(t.erreurs.empty());
        // Mounting an empty box drops the tree that holds the state scope: the container is
        // declared after the tester, so it is destroyed first, while the tester would still show
        // it.
        t.monter(cree<BoiteTaillee>(0.0, 0.0));
    }
}
