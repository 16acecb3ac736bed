// A gallery of the owner kit (each element in its states) and of the owner shell, wide and
// narrow, written as PNG under the build tree (galerie/patron-*.png) for a look by eye.
#include "commun/parcours.h"
#include "patron_essai.h"

#include "patron/espace_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/kit/jours.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/flex.h"
#include "moteur/saisie/controleur.h"

using namespace essai_patron;
using namespace moteur;
using namespace patron;

namespace {

// Builds one scrolling page holding every kit element in the states worth seeing. The text zone
// gets the address of `note`, not a copy, so the caller's controller has to stay alive while this
// tree is mounted.
PtrElement kit(ControleurTexte& note) {
    // A lambda so that each gap is a new element: width left unset, height 12.
    auto espace = [] { return cree<BoiteTaillee>(std::nullopt, 12.0); };
    // One badge per tone in a wrapping row with 8 px gaps, so at 390 px the badges can run onto a
    // second line.
    PtrElement badges = cree<RangeeRepliee>(
        8, Enfants{cree<BadgePatron>("Fermée", TonBadge::gris), cree<BadgePatron>("Actif", TonBadge::vert),
                   cree<BadgePatron>("Épuisé", TonBadge::alerte), cree<BadgePatron>("À vérifier", TonBadge::attente),
                   cree<BadgePatron>("Au kilo", TonBadge::bleu)});
    // The second figure overrides its colour with dark red, which shows the override beside the
    // default.
    PtrElement chiffres = cree<RangeeRepliee>(
        8, Enfants{cree<Chiffre>("125 000 F", "Ventes du jour"),
                   cree<Chiffre>("3", "À commander", CouleursPatron::rougeFonce)});
    // The column has spacing 0, stretches its children across, starts at the top and takes only
    // its content's height, so the scroll wraps a finite page. The states shown are: an alert with
    // an action, one with an icon and alert tone, and an info alert; an active link, an inert link
    // with no onTap, and a yellow link; an error with a retry and one without; a selection whose
    // value "entree" matches an option; tabs with index 1 selected; pill tabs on 0; a switch on,
    // and one off and disabled; empty and filled day fields.
    return cree<DefilementSimple>(cree<Rembourrage>(
        Marges::toutes(24),
        colonne({cree<EntetePatron>(ChampsEntetePatron{
                     .titre = "Le kit du patron",
                     .sousTitre = "Chaque élément dans ses états",
                     .action = cree<Bouton>(ChampsBouton{.libelle = "Ajouter", .onTap = [] {}})}),
                 cree<CartePatron>(ChampsCartePatron{.titre = "Carte avec action",
                                                     .action = cree<BoutonLien>(ChampsBoutonLien{
                                                         .libelle = "Tout voir", .onTap = [] {}}),
                                                     .contenu = cree<ListeSeparee>(Enfants{
                                                         texte("Première ligne"), texte("Deuxième ligne"),
                                                         texte("Troisième ligne")})}),
                 espace(), badges, espace(), chiffres, espace(),
                 cree<AlertePatron>(ChampsAlertePatron{.texte = "Deux clôtures à vérifier", .onTap = [] {}}),
                 espace(),
                 cree<AlertePatron>(ChampsAlertePatron{.texte = "Boîtier hors ligne",
                                                       .ton = TonAlerte::alerte,
                                                       .icone = R"(<path d="M12 3 2 20h20z"/>)"}),
                 espace(), cree<AlertePatron>(ChampsAlertePatron{.texte = "Information", .ton = TonAlerte::info}),
                 espace(),
                 cree<RangeeRepliee>(12, Enfants{cree<BoutonLien>(ChampsBoutonLien{.libelle = "Lien actif",
                                                                                  .icone = R"(<path d="M5 12h14"/>)",
                                                                                  .onTap = [] {}}),
                                                 cree<BoutonLien>(ChampsBoutonLien{.libelle = "Lien inerte"}),
                                                 cree<LienJaune>("Ouvrir l’installation", [] {})}),
                 espace(), cree<VidePatron>("Rien à valider", "Les demandes de votre équipe apparaîtront ici."),
                 espace(), cree<ErreurPatron>("Connexion impossible.", [] {}), espace(),
                 cree<ErreurPatron>("Sans bouton"), cree<ChargementPatron>(), espace(),
                 cree<SelectionPatron>(ChampsSelectionPatron{
                     .libelle = "Type", .options = {{"", "Tous"}, {"entree", "Livraisons"}}, .valeur = "entree"}),
                 espace(),
                 cree<Onglets>(std::vector<std::string>{"Prix par période", "Codes promo", "Plat du jour"}, 1,
                               [](int) {}),
                 espace(),
                 cree<OngletsPilule>(std::vector<std::string>{"Produits", "Mouvements", "Inventaires"}, 0, [](int) {}),
                 cree<Interrupteur>(ChampsInterrupteur{.libelle = "Pourboires", .aide = "Conseillé", .valeur = true}),
                 cree<Interrupteur>(ChampsInterrupteur{.libelle = "Désactivé", .valeur = false, .desactive = true}),
                 cree<ZoneTextePatron>(ChampsZoneTextePatron{
                     .libelle = "Note", .controleur = &note, .indication = "Écrivez ici…"}),
                 espace(),
                 cree<RangeeRepliee>(12, Enfants{cree<ChampJour>("", "Journée", [] {}),
                                                 cree<ChampJour>("2025-03-05", "Du", [] {}),
                                                 cree<ChampDate>("À partir du", "2025-03-05", [] {})})},
                0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min)));
}

// Renders the kit at a wide and a narrow width on a 1700 px tall bench and saves one PNG per
// width.
GALERIE(GaleriePatron, Kit) {
    for (const double largeur : {1024.0, 390.0}) {
        // A fresh bench for each width, so nothing from the wide pass carries into the narrow one.
        BancPatron b({largeur, 1700});
        ControleurTexte texte;
        // The canvas colour under the kit, so the PNG shows the page as the owner sees it.
        b.monter(boite({.couleur = CouleursPatron::toile.rgba(), .enfant = kit(texte)}));
        // Lets pending work run before the capture, so the image is laid out and painted.
        b.t.pomper();
        // The width is turned into an int for the name, e.g. 390.0 gives "patron-kit-390.png".
        const QString chemin = dossierGalerie() + QStringLiteral("/patron-kit-%1.png").arg(int(largeur));
        EXPECT_TRUE(b.t.enregistrerPng(chemin)) << chemin.toStdString();
        // Anything reported while building or laying out the tree would land in `erreurs`.
        EXPECT_TRUE(b.t.erreurs.empty());
    }
}

// Captures the date picker opened over an otherwise empty page at both widths, then closes it and
// checks that the task ends.
GALERIE(GaleriePatron, FeuillesEtCalendrier) {
    for (const double largeur : {1024.0, 390.0}) {
        BancPatron b({largeur, 800});
        // A box with no size, no child and the key "ancre", mounted only to give `choisirDate` a
        // context to open from.
        b.monter(cree<Constructeur>([](Contexte&) -> PtrElement { return cree<BoiteTaillee>(std::nullopt, std::nullopt, nullptr, Cle("ancre")); }));
        // Value 2025-03-05 and max 2025-03-20, so the capture shows the days after the max
        // disabled. `suivre` hands back a handle whose `fini` is checked after closing.
        auto r = b.t.suivre(choisirDate(*b.t.parCle("ancre"), "2025-03-05", std::string("2025-03-20"),
                                        "Jusqu’à quel jour ?"));
        const QString chemin = dossierGalerie() + QStringLiteral("/patron-calendrier-%1.png").arg(int(largeur));
        EXPECT_TRUE(b.t.enregistrerPng(chemin)) << chemin.toStdString();
        // Going back dismisses the picker without a choice. The pump lets the task run to its end
        // before `fini` is read.
        b.t.revenir();
        b.t.pomper();
        EXPECT_TRUE(r->fini);
    }
}

// Captures the owner shell at desktop and phone sizes, on the root section and on "/plus".
GALERIE(GaleriePatron, Espace) {
    struct Cas {
        Taille taille;
        const char* section;
        const char* nom;
    };
    // The narrow "/plus" case is 1400 px tall so its longer content fits in the capture.
    for (const Cas c : {Cas{{1280, 800}, "", "large"}, Cas{{390, 844}, "", "etroit"},
                        Cas{{1280, 800}, "/plus", "plus-large"}, Cas{{390, 1400}, "/plus", "plus-etroit"}}) {
        BancPatron b(c.taille);
        b.monter(cree<EspacePatron>(c.section));
        // ASSERT ends the whole test at the first case that cannot connect, since a shell without
        // a session would capture nothing useful.
        ASSERT_TRUE(b.connecter());
        b.t.pomper();
        const QString chemin = dossierGalerie() + QStringLiteral("/patron-espace-%1.png").arg(c.nom);
        EXPECT_TRUE(b.t.enregistrerPng(chemin)) << chemin.toStdString();
        EXPECT_TRUE(b.t.erreurs.empty());
    }
}

} // namespace
