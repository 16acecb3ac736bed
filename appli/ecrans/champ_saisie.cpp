/*
 * Draws a labelled text field over a shared controller, showing the hint only while the
 * controller's text is empty. The state starts listening to the controller in initialiser and
 * moves the listener when the element gets a different controller. It drops the listener in
 * liberer. The listener rebuilds only when emptiness flips, not on every keystroke. grandCode
 * switches to large, centred, spaced type, and chiffres and longueurMax add input filters.
 */
#include "ecrans/champ_saisie.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/saisie/editable.h"

using namespace moteur;

namespace {

class EtatChamp : public StateDe<ChampSaisie> {
public:
    // Holds the id returned by ecouter, needed to stop listening. It is -1 before the first
    // subscription.
    int ecoute = -1;
    bool vide = true;

    void initialiser() override { suivre(); }
    void elementMisAJour(const Element& ancien) override {
        // Controllers are compared by pointer. The listener on the old controller is removed
        // before the new one is followed, so only one listener exists at a time.
        if (static_cast<const ChampSaisie&>(ancien).controleur != element().controleur) {
            static_cast<const ChampSaisie&>(ancien).controleur->nePlusEcouter(ecoute);
            suivre();
        }
    }
    void liberer() override { element().controleur->nePlusEcouter(ecoute); }
    void suivre() {
        // Emptiness is read once before listening, so the first build already knows whether to
        // show the hint.
        vide = element().controleur->texte().empty();
        ecoute = element().controleur->ecouter([this] {
            const bool v = element().controleur->texte().empty();
            // Typing "a" then "ab" rebuilds once, on the first character only.
            if (v != vide) modifier([&] { vide = v; });
        });
    }

    PtrElement construire(Contexte&) override {
        const ChampSaisie& e = element();
        const StyleTexte style = e.grandCode
                                     ? jetons::texte(jetons::t30, {.espacement = 9, .titre = true})
                                     : jetons::texte(jetons::t16, {.graisse = 600});
        const AlignementTexte alignement = e.grandCode ? AlignementTexte::centre : AlignementTexte::debut;
        // The editable is rebuilt on every build with the current controller and focus, so it
        // follows a swapped controller.
        auto saisie = std::make_shared<TexteEditable>(e.controleur, e.focus, style);
        saisie->alignement = alignement;
        if (e.chiffres) {
            saisie->clavier = TypeClavier::nombre;
            saisie->filtres.push_back(filtreChiffres());
        }
        if (e.longueurMax) saisie->filtres.push_back(filtreLongueur(*e.longueurMax));
        Enfants couches;
        // The hint sits under the editable in the stack. It spans the full width and is cut to one
        // line.
        if (vide && !e.indication.empty()) {
            StyleTexte indice = style;
            indice.couleur = Couleurs::indication(Couleurs::encre);
            couches.push_back(cree<Positionne>(
                Bords{.gauche = 0, .droite = 0},
                texte(e.indication, {.style = indice, .alignement = alignement, .lignesMax = 1})));
        }
        couches.push_back(saisie);
        PtrElement cadre =
            boite({.remplissage = Marges::symetriques(14, e.grandCode ? 10 : 12),
                   .decoration = DecorationBoite{.couleur = 0xFFFFFFFF,
                                                 .bordure = Bordure::toutes(Couleurs::bordure.rgba(), 2),
                                                 .rayons = Rayons::tous(12)},
                   .enfant = cree<Pile>(couches, Alignement::centreGauche())});
        return colonne({texte(e.libelle, {.style = jetons::texte(jetons::t14, {.graisse = 800})}),
                        cree<BoiteTaillee>(std::nullopt, 6.0), cadre},
                       0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }
};

} // namespace

std::unique_ptr<State> ChampSaisie::creerEtat() const {
    return std::make_unique<EtatChamp>();
}
