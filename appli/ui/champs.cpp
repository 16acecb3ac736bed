/*
 * Builds the three text inputs, each from the one before. The bare input's state picks the
 * caller's controller or an owned one and listens to it, so the hint shows only while neither text
 * nor input-method preedit is present. It stacks that hint beneath the editable text. Champ's
 * state owns a focus node, passes it down and listens to it to turn the border blue. BoiteSaisie's
 * state owns one too, requests it on any tap on its box, and builds its row at layout time, when
 * the inner width that sizes its icon is known.
 */
#include "ui/champs.h"

#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "theme/jetons.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/enfants.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/filtres.h"

#include <algorithm>
#include <cmath>

using moteur::Contraintes;
using moteur::PtrElement;
using moteur::StyleTexte;
using moteur::Taille;

namespace {

// Lays its child out as wide as the room offered when that is bounded (the hint spans the input);
// sized by its child otherwise.
class RenduPleineLargeur : public moteur::RenduBoiteEnfant {
protected:
    // A bounded width becomes tight at its maximum; height limits pass through unchanged and an
    // unbounded width is left as it is.
    static Contraintes serrer(const Contraintes& c) {
        if (!c.largeurBornee()) return c;
        return {c.maxLargeur, c.maxLargeur, c.minHauteur, c.maxHauteur};
    }
    void executerMiseEnPage() override {
        const Contraintes c = serrer(contraintes());
        // Without a child the box takes the smallest size the constraints allow.
        if (!m_enfant) {
            definirTaille(c.contraindre({}));
            return;
        }
        // The child sits at the origin and the box takes its exact size, so the hint spans the
        // same width as the input stacked with it.
        m_enfant->mettreEnPage(c, true);
        m_enfant->donneesParent().decalage = {};
        definirTaille(m_enfant->taille());
    }
    // Dry size and baseline use the same tightened constraints as layout, so measuring ahead gives
    // what layout will give.
    Taille calculerTailleSeche(const Contraintes& c) override {
        return m_enfant ? m_enfant->tailleSeche(serrer(c)) : serrer(c).contraindre({});
    }
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override {
        return m_enfant ? m_enfant->ligneDeBaseSeche(serrer(c)) : std::nullopt;
    }
};

class PleineLargeur : public moteur::ElementRenduEnfant {
public:
    PleineLargeur(PtrElement enfant, moteur::Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override {
        return std::make_unique<RenduPleineLargeur>();
    }
    // The element carries no settings, so there is nothing to pass on to an existing render
    // object.
    void mettreAJourRendu(moteur::RenduBoite&) const override {}
};

// Empty only when both the committed text and the input method's pending preedit are empty, so the
// hint disappears as soon as composing starts.
bool videAffiche(const moteur::ControleurTexte& c) {
    return c.valeur().texte.isEmpty() && c.valeur().preedit.isEmpty();
}

class EtatEditableTextSimple : public moteur::StateDe<EditableTextSimple> {
public:
    // A given controller is used as is; otherwise one is made here and owned by m_propre for the
    // state's lifetime.
    void initialiser() override {
        if (element().controleur) {
            m_c = element().controleur;
        } else {
            m_propre = std::make_unique<moteur::ControleurTexte>();
            m_c = m_propre.get();
        }
        // liberer unlistens only when the guard taken here tests true.
        m_gardeC = m_c->garde();
        m_vide = videAffiche(*m_c);
        // The hint follows the text, also when the program changes it through the controller.
        m_ecoute = m_c->ecouter([this] {
            const bool v = videAffiche(*m_c);
            // Rebuilds only when emptiness changes, not on every keystroke.
            if (v != m_vide) modifier([&] { m_vide = v; });
        });
    }
    void liberer() override {
        if (m_gardeC) m_c->nePlusEcouter(m_ecoute);
    }

    PtrElement construire(moteur::Contexte& ctx) override {
        const EditableTextSimple& e = element();
        const auto alignement = e.centre ? moteur::AlignementTexte::centre : moteur::AlignementTexte::debut;

        auto saisie = std::make_shared<moteur::TexteEditable>(m_c, e.focus, e.style);
        saisie->alignement = alignement;
        saisie->multiligne = e.multiligne;
        saisie->lignesMin = 1;
        saisie->lignesMax = e.lignesMax;
        saisie->masque = e.masque;
        // An explicit keyboard wins; then a multiline input gets the multiline keyboard, a digits
        // input a numeric one (signed with signe), and anything else the text keyboard.
        saisie->clavier = e.clavier      ? *e.clavier
                          : e.multiligne ? moteur::TypeClavier::multiligne
                          : e.chiffres   ? (e.signe ? moteur::TypeClavier::nombreSigne : moteur::TypeClavier::nombre)
                                         : moteur::TypeClavier::texte;
        if (e.chiffres) saisie->filtres.push_back(e.signe ? moteur::filtreEntierSigne() : moteur::filtreChiffres());
        std::optional<int> longueur = e.longueurMax;
        // Without a length of its own a digits input allows 9 characters, 10 with signe so that
        // "-" plus 9 digits fits.
        if (!longueur && e.chiffres) longueur = longueurChiffresParDefaut + (e.signe ? 1 : 0);
        if (longueur) saisie->filtres.push_back(moteur::filtreLongueur(*longueur));
        saisie->autofocus = e.autofocus;
        saisie->garderFocusEnValidant = e.garderFocus;
        saisie->couleurCurseur = Couleurs::encre;
        saisie->surChange = e.onChange;
        saisie->surValide = e.onValide;
        saisie->libelle = e.libelle;

        // Typed text sits on the same baseline and pixels as shown text.
        const StyleTexte effectif = moteur::StyleTexteDefaut::de(ctx).fusionner(e.style);
        moteur::Enfants pile;
        if (m_vide && e.indication) {
            StyleTexte s = e.style;
            // The hint colour is derived from the text colour, or from ink when the style gives
            // none.
            s.couleur = Couleurs::indication(e.style.couleur.value_or(Couleurs::encre));
            ChampsTexte champs{.style = s, .alignement = alignement};
            // A one-line input lets its hint wrap onto at most 2 lines; a multiline one keeps the
            // default.
            if (!e.multiligne) champs.lignesMax = 2;
            // The hint does not take pointer events itself and is stretched to the full width, so
            // its alignment matches the input's.
            pile.push_back(moteur::cree<PleineLargeur>(
                moteur::cree<moteur::Ecouteur>(nullptr, moteur::Comportement::ignorer,
                                               texte(*e.indication, champs)),
                moteur::Cle("indication")));
        }
        // The keys let the input be matched across rebuilds while the hint before it comes and
        // goes.
        pile.push_back(moteur::cree<Decale>(effectif, saisie, moteur::Cle("saisie")));
        // Centred inputs centre both children, multiline ones start top-left, and the rest sit
        // vertically centred at the left.
        const moteur::Alignement a = e.centre       ? moteur::Alignement::centre()
                                     : e.multiligne ? moteur::Alignement::hautGauche()
                                                    : moteur::Alignement::centreGauche();
        return moteur::cree<moteur::Pile>(std::move(pile), a);
    }

private:
    std::unique_ptr<moteur::ControleurTexte> m_propre;
    moteur::ControleurTexte* m_c = nullptr;
    moteur::Garde m_gardeC;
    int m_ecoute = 0;
    bool m_vide = true;
};

class EtatChamp : public moteur::StateDe<Champ> {
public:
    void initialiser() override {
        // As with the text listener, rebuilds only when the focus actually changes.
        m_ecoute = m_focus.ecouter([this] {
            const bool f = m_focus.aLeFocus();
            if (f != m_focalise) modifier([&] { m_focalise = f; });
        });
    }
    void liberer() override { m_focus.nePlusEcouter(m_ecoute); }

    PtrElement construire(moteur::Contexte&) override {
        const Champ& e = element();
        // A code field forces a 30-size, 9-spaced title style, ignoring any given style.
        const StyleTexte style = e.code ? jetons::texte(jetons::t30, {.espacement = 9, .titre = true})
                                        : e.style.value_or(jetons::texte(jetons::t16, {.graisse = 600}));
        // A code field is forced to digits, unsigned and centred; the focus node owned here is
        // lent to the input.
        auto saisie = moteur::cree<EditableTextSimple>(ChampsEditableTextSimple{
            .controleur = e.controleur,
            .focus = &m_focus,
            .style = style,
            .indication = e.indication,
            .multiligne = e.multiligne,
            .lignesMax = e.lignesMax,
            .chiffres = e.chiffres || e.code,
            .signe = e.signe && !e.code,
            .centre = e.code,
            .clavier = e.clavier,
            .longueurMax = e.longueurMax,
            .masque = e.masque,
            .autofocus = e.autofocus,
            .onChange = e.onChange,
            .onValide = e.onValide,
            .libelle = e.libelle,
        });
        moteur::DecorationBoite d{.couleur = Couleurs::blanc.rgba(),
                                  .bordure = moteur::Bordure::toutes(m_focalise ? Couleurs::primaire.rgba() : Couleurs::bordure.rgba(), 2),
                                  .rayons = moteur::Rayons::tous(12)};
        // Minimum box height: the given one, else 60 for a code field and 48 otherwise.
        const double hauteur = e.hauteur.value_or(e.code ? 60 : 48);
        moteur::Enfants colonne;
        if (e.libelleVisible) {
            colonne.push_back(texte(e.libelle, {.style = jetons::texte(jetons::t14, {.graisse = 800})}));
            colonne.push_back(moteur::cree<moteur::BoiteTaillee>(std::nullopt, e.ecartLibelle));
        }
        // A text area pads 12 on every side with content at the top-left; a one-line field pads
        // only the sides and centres the input vertically.
        colonne.push_back(boite({.alignement = e.multiligne ? moteur::Alignement::hautGauche() : moteur::Alignement::centre(),
                                 .remplissage = e.multiligne ? moteur::Marges::toutes(12)
                                                             : moteur::Marges::symetriques(12, 0),
                                 .decoration = d,
                                 .contraintes = Contraintes{0, moteur::infini, hauteur, moteur::infini},
                                 .enfant = saisie}));
        if (e.aide) {
            colonne.push_back(moteur::cree<moteur::BoiteTaillee>(std::nullopt, 6));
            colonne.push_back(
                texte(*e.aide, {.style = e.styleAide.value_or(jetons::texte(
                                    jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600}))}));
        }
        // Stretched across so the box fills the column's width, while the column keeps only the
        // height of its children.
        return moteur::colonne(std::move(colonne), 0, moteur::AlignementTransversal::etirer,
                               moteur::AlignementPrincipal::debut, moteur::TailleAxePrincipal::min);
    }

private:
    moteur::NoeudFocus m_focus;
    int m_ecoute = 0;
    bool m_focalise = false;
};

class EtatBoiteSaisie : public moteur::StateDe<BoiteSaisie> {
public:
    PtrElement construire(moteur::Contexte&) override {
        const BoiteSaisie& e = element();
        // Without an accessible name of its own the input is named by its hint.
        ChampsEditableTextSimple champs{
            .controleur = e.controleur,
            .focus = &m_focus,
            .style = jetons::texte(jetons::t16, {.graisse = 600}),
            .indication = e.indication,
            .chiffres = e.chiffres,
            .autofocus = e.autofocus,
            .garderFocus = e.garderFocus,
            .onValide = e.onValide,
            .libelle = e.libelle.empty() ? e.indication : e.libelle,
        };
        // The icon's width follows the inner width, known only at layout.
        auto contenu = moteur::cree<moteur::ConstructeurMiseEnPage>(
            [champs, icone = e.icone](moteur::Contexte&, const Contraintes& c) -> PtrElement {
                // With a bounded inner width the input expands to fill it and the row takes the
                // full width; unbounded, the input keeps its own width and the row shrinks to fit.
                const bool borne = c.largeurBornee();
                PtrElement saisie = moteur::cree<EditableTextSimple>(champs);
                moteur::Enfants rangee;
                if (icone) {
                    // A 20-high icon whose width shrinks with the inner width, then an 8 px gap.
                    rangee.push_back(moteur::cree<Icone>(
                        *icone, BoiteSaisie::largeurIcone(borne ? c.maxLargeur : moteur::infini), 20.0,
                        Couleurs::attenue));
                    rangee.push_back(moteur::cree<moteur::BoiteTaillee>(8.0, std::nullopt));
                }
                rangee.push_back(borne ? moteur::cree<moteur::Etendu>(saisie) : saisie);
                return moteur::rangee(std::move(rangee), 0, moteur::AlignementTransversal::centre,
                                      moteur::AlignementPrincipal::debut,
                                      borne ? moteur::TailleAxePrincipal::max
                                            : moteur::TailleAxePrincipal::min);
            });
        auto corps =
            boite({.remplissage = moteur::Marges::symetriques(12, 0),
                   .decoration = moteur::DecorationBoite{.couleur = Couleurs::blanc.rgba(),
                                                         .bordure = moteur::Bordure::toutes(Couleurs::bordure.rgba(), 2),
                                                         .rayons = moteur::Rayons::tous(12)},
                   .contraintes = Contraintes{0, moteur::infini, e.hauteurMin, moteur::infini},
                   .enfant = contenu});
        // Opaque so that a tap anywhere in the box, padding and icon included, requests the focus.
        auto tape = std::make_shared<moteur::DetecteurGestes>(corps);
        tape->comportement = moteur::Comportement::opaque;
        tape->surTape = [this] { m_focus.demanderFocus(); };
        return tape;
    }

private:
    moteur::NoeudFocus m_focus;
};

} // namespace

std::unique_ptr<moteur::State> EditableTextSimple::creerEtat() const {
    return std::make_unique<EtatEditableTextSimple>();
}

std::unique_ptr<moteur::State> Champ::creerEtat() const {
    return std::make_unique<EtatChamp>();
}

std::unique_ptr<moteur::State> BoiteSaisie::creerEtat() const {
    return std::make_unique<EtatBoiteSaisie>();
}

double BoiteSaisie::largeurIcone(double w) {
    // Unbounded width: the full 20 px.
    if (!std::isfinite(w)) return 20;
    // Narrower than 8 px inside, the formula would give a negative (or, at −20, no) width.
    if (w <= 8) return 0;
    // Inner width 260 gives 20 − 560/280 = 18, 50 gives 12 and 8 gives exactly 0, so the cut-off
    // above meets the curve; the clamp holds the result within 0 to 20.
    return std::clamp(20 - 560 / (w + 20), 0.0, 20.0);
}
