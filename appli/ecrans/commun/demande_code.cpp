/*
 * Runs the code dialog as a small state machine over three steps: the author's pad, the choice of
 * an approver, and that approver's pad. It starts at the author's step when an author is given,
 * otherwise at the choice. After the author's code it answers at once when no validator list was
 * given, and otherwise moves to the choice. Every answer goes through repondre, which calls
 * onReponse at most once. Every pad, tile and button callback captures a guard and does nothing
 * once this state is gone.
 */
#include "ecrans/commun/demande_code.h"

#include "noyau/format.h"
#include "noyau/libelles.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/pave_pin.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"

using namespace moteur;

namespace {

// The gap between the children of each step's column.
constexpr double ecart = 16;

PtrElement titreCode(const std::string& nom) {
    return texte("Code de " + nom, {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                    .alignement = AlignementTexte::centre});
}

class EtatDemandeCode : public StateDe<DemandeCode> {
public:
    DemandeCode::Etape etape = DemandeCode::Etape::choix;
    // Kept across step changes so the final answer carries it; empty when no author was asked.
    std::optional<std::string> pinAuteur;
    std::optional<Membre> choisi;
    bool repondu = false;

    void initialiser() override {
        etape = element().auteur ? DemandeCode::Etape::auteur : DemandeCode::Etape::choix;
    }

    void repondre(ReponseCode reponse) {
        if (repondu) return; // the owner closes the dialog; a late pad must not answer twice
        repondu = true;
        if (element().onReponse) element().onReponse(std::move(reponse));
    }

    // Ignored outside the author's step, so a pad answering after the step changed has no effect.
    void codeAuteur(const std::string& code) {
        if (etape != DemandeCode::Etape::auteur) return;
        pinAuteur = code;
        if (!element().validateurs) {
            // Without a validator list the author's code alone completes the answer.
            repondre({pinAuteur, std::nullopt, std::nullopt});
            return;
        }
        modifier([&] { etape = DemandeCode::Etape::choix; });
    }

    void codeValidateur(const std::string& code) {
        // The answer needs a chosen approver; it carries the author's code, the approver's id and
        // the approver's code.
        if (etape != DemandeCode::Etape::validateur || !choisi) return;
        repondre({pinAuteur, choisi->id(), code});
    }

    // The pad hands its code 60 ms after the fourth digit: by then this content may be gone.
    std::function<void(const std::string&)> surCode(void (EtatDemandeCode::*suite)(const std::string&)) {
        // One wrapper serves both pads through the member-function pointer; the guard turns a call
        // on a gone state into nothing.
        return [g = garde(), this, suite](const std::string& code) {
            if (g) (this->*suite)(code);
        };
    }

    PtrElement tuile(const Membre& m) {
        auto contenu = rangee(
            {cree<Avatar>(format::initiales(m.nom()), 40, jetons::t16),
             cree<Etendu>(colonne({texte(m.nom(), {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                                   texte(libelleRole(m.role()),
                                         {.style = jetons::texte(
                                              jetons::t12, {.couleur = Couleurs::attenue, .graisse = 800})})},
                                  0, AlignementTransversal::debut))},
            12);
        DecorationBoite deco{.couleur = Couleur(Couleurs::blanc.rgba()),
                             .bordure = Bordure::toutes(Couleur(Couleurs::bordure.rgba()), 2),
                             .rayons = Rayons::tous(16)};
        auto carte = boite({.remplissage = Marges::toutes(10),
                            .decoration = deco,
                            .contraintes = Contraintes{.minHauteur = 60},
                            .enfant = std::move(contenu)});
        // The key carries the member's id, so each tile's detector stays matched to its own member
        // across rebuilds.
        auto detecteur = std::make_shared<DetecteurGestes>(std::move(carte), Cle("validateur-" + m.id()));
        detecteur->comportement = Comportement::opaque;
        // Choosing a member moves straight to that member's pad.
        detecteur->surTape = [g = garde(), this, m] {
            if (!g) return;
            modifier([&] {
                choisi = m;
                etape = DemandeCode::Etape::validateur;
            });
        };
        return Semantique::bouton({}, std::move(detecteur));
    }

    PtrElement construire(Contexte&) override {
        const DemandeCode& e = element();
        switch (etape) {
        case DemandeCode::Etape::auteur:
            return colonne({titreCode(e.auteur ? e.auteur->nom() : std::string()),
                            cree<PavePin>(surCode(&EtatDemandeCode::codeAuteur), std::nullopt, false, false,
                                          Cle("pin-auteur"))},
                           ecart, AlignementTransversal::etirer);
        case DemandeCode::Etape::validateur:
            // The pad's key carries the chosen id, so the pad of one approver is never matched to
            // another's.
            return colonne(
                {titreCode(choisi ? choisi->nom() : std::string()),
                 cree<PavePin>(surCode(&EtatDemandeCode::codeValidateur), std::nullopt, false, false,
                               Cle("pin-validateur-" + (choisi ? choisi->id() : std::string()))),
                 cree<Bouton>(ChampsBouton{.libelle = "Choisir une autre personne",
                                           .variante = Variante::discret,
                                           .onTap =
                                               [g = garde(), this] {
                                                   if (!g) return;
                                                   modifier([&] {
                                                       // Going back forgets the chosen approver, so
                                                       // codeValidateur ignores any late code until a new
                                                       // choice.
                                                       choisi.reset();
                                                       etape = DemandeCode::Etape::choix;
                                                   });
                                               }})},
                ecart, AlignementTransversal::etirer);
        // The choice step falls through to the list built below.
        case DemandeCode::Etape::choix:
            break;
        }
        Enfants enfants{texte("Il faut l’accord d’un gérant ou du patron :",
                              {.style = jetons::texte(jetons::t16, {.graisse = 800})})};
        const std::vector<Membre> aucun;
        // A missing list is treated as an empty one, which shows the no-manager line.
        const std::vector<Membre>& liste = e.validateurs ? *e.validateurs : aucun;
        if (!liste.empty()) {
            Enfants tuiles;
            for (const Membre& m : liste)
                tuiles.push_back(tuile(m));
            // Tiles in a two-column grid with an 8-pixel gap.
            enfants.push_back(cree<Grille>(2, 8, std::move(tuiles)));
        } else {
            enfants.push_back(texte("Aucun gérant n’est enregistré dans ce restaurant.",
                                    {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}));
        }
        // The remote request answers with the author's code and no approver; what follows is left
        // to the server.
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Demander au patron à distance",
                                                    .variante = Variante::discret,
                                                    .onTap = [g = garde(), this] {
                                                        if (g)
                                                            repondre({pinAuteur, std::nullopt, std::nullopt});
                                                    }}));
        return colonne(std::move(enfants), ecart, AlignementTransversal::etirer);
    }
};

} // namespace

std::unique_ptr<State> DemandeCode::creerEtat() const {
    return std::make_unique<EtatDemandeCode>();
}
