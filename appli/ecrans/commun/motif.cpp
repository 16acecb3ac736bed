/*
 * Builds the reason dialog and its quick-choice chip. demanderMotif opens a dialog whose content
 * is a Motif element. Its state, EtatMotif, owns the text controller and rebuilds on every change
 * of the text. The reason is sent only by the field's validation or the button, both going through
 * valider, which closes the dialog with the trimmed text; ouvrirDialogue then hands that text back
 * to the caller. A chip only fills the field; it never closes the dialog.
 */
#include "ecrans/commun/motif.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

#include <QString>

using namespace moteur;

// The chip nests the text, its alignment, a white rounded box with a minimum height (44 by
// default), a tap detector and button semantics.
PtrElement Suggestion::construire(Contexte&) const {
    // Only as wide as its text, centred vertically in its minimum height.
    auto contenu =
        cree<Aligner>(Alignement::centreGauche(),
                      ::texte(texte, {.style = jetons::texte(jetons::t14, {.graisse = 800})}), 1.0);
    auto chip =
        boite({.remplissage = Marges::symetriques(12, 0),
               .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()), .rayons = Rayons::tous(12)},
               .contraintes = Contraintes{.minHauteur = hauteurMin},
               .enfant = std::move(contenu)});
    // The detector wraps the whole decorated box and is opaque, so a tap anywhere on the chip,
    // padding included, calls onTap.
    auto detecteur = std::make_shared<DetecteurGestes>(std::move(chip));
    detecteur->comportement = Comportement::opaque;
    detecteur->surTape = onTap;
    return Semantique::bouton(texte, detecteur, onTap);
}

namespace {

// The content of the reason dialog: suggestions, the field and the validating button.
class Motif : public ElementAvecEtat {
public:
    Motif(std::vector<std::string> suggestions, std::string libelle)
        : suggestions(std::move(suggestions)), libelle(std::move(libelle)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::vector<std::string> suggestions;
    std::string libelle;
};

class EtatMotif : public StateDe<Motif> {
public:
    ControleurTexte controleur;
    // Holds the handle returned by ecouter, -1 until initialiser runs; liberer passes it back so
    // the controller stops calling into this state.
    int ecoute = -1;

    void initialiser() override {
        // Rebuilt on every change so that the button follows the text.
        ecoute = controleur.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override { controleur.nePlusEcouter(ecoute); }

    void valider() {
        // Trims before checking, so a reason made only of spaces is refused, and '  casse  '
        // closes the dialog with 'casse'. Nothing happens when the state is no longer mounted.
        const std::string motif = format::rogne(controleur.texte());
        if (motif.empty() || !monte()) return;
        fermerDialogue(contexte(), motif);
    }

    PtrElement construire(Contexte&) override {
        const Motif& e = element();
        Enfants enfants;
        if (!e.suggestions.empty()) {
            Enfants puces;
            for (const std::string& s : e.suggestions)
                puces.push_back(cree<Suggestion>(s, [g = garde(), this, s] {
                    if (g) controleur.definirTexte(s);
                }));
            enfants.push_back(
                cree<RangeeRepliee>(8, std::move(puces), 0.5, false, std::nullopt, std::nullopt));
        }
        // The field's validation ignores the string it receives and goes through valider, so the
        // same trimming and empty check apply.
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Motif",
                                                  .controleur = &controleur,
                                                  .longueurMax = 200,
                                                  .autofocus = true,
                                                  .onValide =
                                                      [g = garde(), this](const std::string&) {
                                                          if (g) valider();
                                                      }},
                                      Cle("motif")));
        // Recomputed on each rebuild; while the trimmed text is empty, the button is given no
        // action at all.
        const bool pret = !format::rogne(controleur.texte()).empty();
        std::function<void()> action;
        if (pret)
            action = [g = garde(), this] {
                if (g) valider();
            };
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = e.libelle,
                                                    .variante = Variante::principal,
                                                    .taille = TailleBouton::normal,
                                                    .pleineLargeur = true,
                                                    .onTap = std::move(action)},
                                       Cle("valider-motif")));
        return colonne(std::move(enfants), 16, AlignementTransversal::etirer);
    }
};

std::unique_ptr<State> Motif::creerEtat() const {
    return std::make_unique<EtatMotif>();
}

} // namespace

// The suggestions and label are moved into the builder, which copies them into a new Motif each
// time the dialog content is built.
QCoro::Task<std::optional<std::string>> demanderMotif(Contexte& ctx, std::vector<std::string> suggestions,
                                                      std::string titre,
                                                      std::optional<std::string> description,
                                                      std::string libelle) {
    return ouvrirDialogue<std::string>(
        ctx,
        [suggestions = std::move(suggestions), libelle = std::move(libelle)](Contexte&) -> PtrElement {
            return cree<Motif>(suggestions, libelle);
        },
        std::move(titre), {.description = std::move(description)});
}
