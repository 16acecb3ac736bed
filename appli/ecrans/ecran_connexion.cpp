/*
 * Builds the staff sign-in screen and the member tiles it lists. The screen state keeps the chosen
 * member. While no member is chosen it shows a grid of tiles, and tapping a tile sets the choice;
 * once a member is chosen it shows the PIN pad for them. Each code typed runs through the shared
 * occupation, which awaits the element's connecter callback, shows the text it returns as the
 * error and counts refusals for the pad. Going back clears the choice and, in locked mode, then
 * awaits the element's deconnecter callback.
 */
#include "ecrans/ecran_connexion.h"

#include "ecrans/commun/occupation.h"
#include "noyau/format.h"
#include "noyau/libelles.h"
#include "noyau/textes.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/opacite.h"
#include "ui/pave_pin.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/animation/implicite.h"
#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"

using namespace moteur;

namespace {

// Translucent light fill shared by the tiles and the locked badge.
const Couleur blanc10 = Couleurs::voileClair.rgba();

// Per-tile state: it only tracks whether a finger is down, so the tile shrinks slightly while
// pressed.
class EtatTuile : public StateDe<_Tuile> {
public:
    // Set on tap down and cleared on tap up or cancel; it selects the 0.98 scale below.
    bool presse = false;

    PtrElement construire(Contexte&) override {
        const Membre& m = element().membre;
        PtrElement contenu = boite(
            {.alignement = Alignement::centre(),
             .remplissage = Marges::toutes(12),
             .decoration = DecorationBoite{.couleur = blanc10, .rayons = Rayons::tous(16)},
             .contraintes = Contraintes{0, infini, 96, infini},
             .enfant = colonne(
                 {cree<Avatar>(format::initiales(m.nom()), 48), espaceVertical(8),
                  texte(m.nom(), {.style = jetons::texte(jetons::t16, {.couleur = Couleurs::blanc, .graisse = 800}),
                                  .alignement = AlignementTexte::centre}),
                  cree<::Opacite>(0.8, texte(libelleRole(m.role()),
                                           {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::blanc}),
                                            .alignement = AlignementTexte::centre}))},
                 0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min)});
        // Because each change of presse goes through modifier, the tile rebuilds and the scale
        // animates over 150 ms between 1 and 0.98.
        auto g = std::make_shared<DetecteurGestes>(
            cree<Anime>(ValeursAnimees{.echelle = presse ? 0.98 : 1}, Duree(150), contenu));
        g->comportement = Comportement::opaque;
        g->surTapeBas = [this](Decalage) { modifier([&] { presse = true; }); };
        g->surTapeHaut = [this](Decalage) { modifier([&] { presse = false; }); };
        // Without this reset, a cancelled tap would leave the tile scaled down.
        g->surTapeAnnulee = [this] { modifier([&] { presse = false; }); };
        // choisir is checked first, since calling an empty std::function throws
        // std::bad_function_call.
        g->surTape = [this] {
            if (element().choisir) element().choisir();
        };
        // A button named by the member.
        return Semantique::bouton(m.nom(), g, g->surTape);
    }
};

class EtatConnexion : public StateDe<EcranConnexion> {
public:
    // The member whose code is asked; when empty, the list is shown instead of the pad.
    std::optional<Membre> choisi;
    std::optional<std::string> erreur;
    // The code being checked, or the sign-out of the locked member.
    Occupation occupation{*this};
    unsigned refus = 0; // codes refused so far: each one clears the pad

    // The locked member, if any, is read only here, when the state is created, so a locked screen
    // opens straight on the code step.
    void initialiser() override { choisi = element().verrouille; }

    // Codes are ignored while no member is chosen. The member and pin are captured by value, so
    // the task keeps them even if the choice changes while it runs.
    void code(const std::string& pin) {
        if (!choisi) return;
        occupation.lancer([this, membre = *choisi, pin]() -> moteur::TacheLiee {
            modifier([&] { erreur.reset(); });
            co_await envoyer(membre, pin);
        });
    }

    // The guard is taken before the await; once the connection answers, nothing is touched if the
    // state is gone. An exception becomes the generic unknown-error text. An empty result clears
    // the error; a text becomes the error and counts as a refusal.
    QCoro::Task<> envoyer(Membre membre, std::string pin) {
        const Garde g = garde();
        std::optional<std::string> resultat;
        try {
            resultat = co_await element().connecter(membre, pin);
        } catch (...) {
            resultat = textes::erreurInconnue;
        }
        if (!g) co_return;
        modifier([&] {
            erreur = resultat;
            // Example: two wrong codes in a row leave refus at 2; a success afterwards clears
            // erreur but keeps refus at 2.
            if (resultat) ++refus;
        });
    }

    // Back to the list; the locked member is signed out first.
    void retour() {
        // The callback is copied into a local before the state changes, and only in locked mode.
        // The choice is cleared before the sign-out is awaited, so the list shows while the
        // sign-out completes.
        occupation.lancer([this]() -> moteur::TacheLiee {
            const std::function<QCoro::Task<>()> deconnecter =
                element().verrouille ? element().deconnecter : nullptr;
            modifier([&] {
                erreur.reset();
                choisi.reset();
            });
            if (deconnecter) co_await deconnecter();
        });
    }

    PtrElement liste(Contexte& ctx) {
        const EcranConnexion& e = element();
        Enfants tout{texte("Qui êtes-vous ?", {.style = jetons::texte(jetons::t30, {.couleur = Couleurs::blanc,
                                                                                    .titre = true})}),
                     espaceVertical(16)};
        if (e.membres.empty()) {
            tout.push_back(cree<::Opacite>(
                0.8, texte("Aucun membre avec un code PIN pour cet appareil. Le patron les ajoute dans son "
                           "espace.",
                           {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::blanc})})));
        } else {
            // Three tiles per row from a width of 640 px upward, two below; for example, a 600 px
            // wide window gives 2.
            const int parRangee = DonneesMedia::de(ctx).taille.largeur >= 640 ? 3 : 2;
            Enfants tuiles;
            for (const Membre& m : e.membres)
                tuiles.push_back(cree<_Tuile>(m, [this, m] { modifier([&] { choisi = m; }); }, Cle(m.id())));
            tout.push_back(cree<Grille>(parRangee, 12, std::move(tuiles), true, Cle("membres")));
        }
        return colonne(std::move(tout), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                       TailleAxePrincipal::min);
    }

    // Dereferences choisi, so it is only called when a member is chosen.
    PtrElement etapeCode() {
        const bool verrouillee = element().verrouille.has_value();
        return colonne(
            {cree<Avatar>(format::initiales(choisi->nom()), 64, jetons::t20), espaceVertical(12),
             texte("Bonjour " + choisi->nom(),
                   {.style = jetons::texte(jetons::t24, {.couleur = Couleurs::blanc, .titre = true}),
                    .alignement = AlignementTexte::centre}),
             espaceVertical(20),
             cree<PavePin>([this](const std::string& pin) { code(pin); }, erreur, occupation.active(), true,
                           refus, Cle("pave")),
             espaceVertical(16),
             Semantique::bouton(
                 {},
                 tape(cree<::Opacite>(
                          0.8, boite({.remplissage = Marges::symetriques(12, 8),
                                      .enfant = texte(
                                          verrouillee ? "Changer de personne" : "Ce n’est pas moi",
                                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::blanc,
                                                                                .graisse = 600})})})),
                      [this] { retour(); }))},
            0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }

    // The header holds the venue and device names, plus a badge in locked mode. The body is the
    // code step or the list, capped at 720 px wide and centred at the top. The whole screen
    // scrolls.
    PtrElement construire(Contexte& ctx) override {
        const EcranConnexion& e = element();
        Enfants titres{texte(e.nomEtablissement, {.style = jetons::texte(jetons::t24, {.couleur = Couleurs::jaune,
                                                                                       .titre = true})}),
                       cree<::Opacite>(0.8, texte(e.nomAppareil, {.style = jetons::texte(
                                                                    jetons::t14, {.couleur = Couleurs::blanc,
                                                                                  .graisse = 600})}))};
        Enfants ligneEntete{cree<Etendu>(colonne(std::move(titres), 0, AlignementTransversal::debut,
                                                 AlignementPrincipal::debut, TailleAxePrincipal::min))};
        if (e.verrouille)
            ligneEntete.push_back(boite(
                {.remplissage = Marges::symetriques(10, 4),
                 .decoration = DecorationBoite{.couleur = blanc10, .rayons = Rayons::tous(999)},
                 .enfant = texte("Écran verrouillé",
                                 {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::blanc, .graisse = 800})})},
                Cle("verrouille")));
        PtrElement corps = choisi ? etapeCode() : liste(ctx);
        PtrElement contenu = cree<Rembourrage>(
            Marges::symetriques(20, 20),
            colonne({rangee(std::move(ligneEntete), 12, AlignementTransversal::debut), espaceVertical(28),
                     cree<Aligner>(Alignement::hautCentre(),
                                   cree<BoiteContrainte>(Contraintes{0, 720, 0, infini}, corps))},
                    0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min));
        auto defile = std::make_shared<DefilementSimple>(
            colonne({cree<BandeBx>(12), contenu}, 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                    TailleAxePrincipal::min));
        defile->auMoinsLaVue = true;
        return cree<StyleTexteDefaut>(jetons::texte(jetons::t16, {.couleur = Couleurs::blanc}),
                                      boite({.couleur = Couleurs::encre.rgba(), .enfant = defile}));
    }
};

} // namespace

// Each build of a connection screen gets a fresh state with no member chosen until initialiser
// runs.
std::unique_ptr<State> EcranConnexion::creerEtat() const {
    return std::make_unique<EtatConnexion>();
}
std::unique_ptr<State> _Tuile::creerEtat() const {
    return std::make_unique<EtatTuile>();
}
