/*
 * Builds the staff push button and the coloured badge. `Bouton::apparence` gives a variant's base
 * height, padding, colours and border. The state's construire lets the button's optional fields
 * override those values, then lays out icon, gap and label in a rounded box. An enabled button is
 * wrapped in a gesture detector whose down, up and cancel events go to enfoncer. enfoncer flips
 * m_enfonce and starts a ticker that rebuilds each frame until translationCourante finds the 80 ms
 * over. A disabled button is drawn at half opacity and still exposed as an inactive button.
 */
#include "ui/bouton.h"

#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include "moteur/animation/cadenceur.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/execution/horloge.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"

#include <algorithm>

using moteur::Decalage;
using moteur::PtrElement;

// Principal and secondaire keep 48/20 and 44/16 of height and padding at both sizes, only their
// text growing; the other three go from 48 high with 16 of padding to 56 with 20 when large.
Bouton::Apparence Bouton::apparence(Variante v, TailleBouton t) {
    const bool g = t == TailleBouton::grand;
    const jetons::Taille texte = g ? jetons::t18 : jetons::t16;
    switch (v) {
    case Variante::principal:
        return {48, 20, texte, Couleurs::jaune.rgba(), moteur::Couleur(Couleurs::encre.rgba()), 3, Couleurs::encre, true};
    case Variante::secondaire:
        return {44, 16, texte, Couleurs::blanc.rgba(), moteur::Couleur(Couleurs::bordure.rgba()), 2, Couleurs::encre, false};
    case Variante::danger:
        return {g ? 56.0 : 48.0,
                g ? 20.0 : 16.0,
                texte,
                Couleurs::blanc.rgba(),
                moteur::Couleur(Couleurs::rouge.rgba()),
                2,
                Couleurs::rougeFonce,
                false};
    case Variante::bleu:
        return {g ? 56.0 : 48.0,
                g ? 20.0 : 16.0,
                texte,
                Couleurs::primaire.rgba(),
                moteur::Couleur(Couleurs::primaire.rgba()),
                2,
                Couleurs::blanc,
                false};
    case Variante::discret:
        return {
            g ? 56.0 : 48.0, g ? 20.0 : 16.0, texte, Couleurs::transparent.rgba(), std::nullopt, 0, Couleurs::attenue, false};
    }
    return {};
}

namespace {

class EtatBouton : public moteur::StateDe<Bouton> {
public:
    PtrElement construire(moteur::Contexte&) override {
        const Bouton& b = element();
        // No callback means disabled: no gesture detector, half opacity, and enfoncer does
        // nothing.
        const bool actif = bool(b.onTap);
        const bool p = b.variante == Variante::principal;
        const Bouton::Apparence a = Bouton::apparence(b.variante, b.taille);
        // Each optional field of the button wins over the variant's value, e.g. hauteur 60 on a
        // normal danger button gives 60 instead of 48.
        const double hauteurMin = b.hauteur.value_or(a.hauteurMin);
        const double retrait = b.retrait.value_or(a.retrait);
        const jetons::Taille taille = b.tailleTexte.value_or(a.tailleTexte);
        const QColor couleur = b.couleurTexte.value_or(a.texte);
        const moteur::StyleTexte style =
            a.titre ? jetons::texte(taille, {.couleur = couleur, .espacement = b.espacement, .titre = true})
                    : jetons::texte(taille, {.couleur = couleur, .espacement = b.espacement, .graisse = 800});

        moteur::Enfants contenu;
        if (b.icone) {
            contenu.push_back(b.icone);
            contenu.push_back(moteur::cree<moteur::BoiteTaillee>(8.0, std::nullopt));
        }
        // The label takes the room left after the icon and its gap, and is centred inside it.
        contenu.push_back(moteur::cree<moteur::Etendu>(
            texte(b.libelle, {.style = style, .alignement = moteur::AlignementTexte::centre}), 1, false));
        auto rangee = std::make_shared<moteur::Flex>(moteur::Axe::horizontal, std::move(contenu));
        // Full width makes the row as wide as allowed, so aGauche decides whether icon and label
        // start at the left or sit centred.
        rangee->tailleAxe =
            b.pleineLargeur ? moteur::TailleAxePrincipal::max : moteur::TailleAxePrincipal::min;
        rangee->principal =
            b.aGauche ? moteur::AlignementPrincipal::debut : moteur::AlignementPrincipal::centre;
        rangee->transversal = moteur::AlignementTransversal::centre;

        moteur::DecorationBoite deco{.couleur = a.fond, .rayons = moteur::Rayons::tous(14)};
        if (a.bordure && a.epaisseurBordure > 0)
            deco.bordure = moteur::Bordure::toutes(*a.bordure, a.epaisseurBordure);
        // At rest the hard shadow sits at (4, 4); pressed, the face moves by (2, 2) and the shadow
        // offset drops to (2, 2), so once the move ends the shadow lies where it was, 4 px from
        // the rest position.
        if (p)
            deco.ombres = {moteur::OmbreBoite{.couleur = Couleurs::encre.rgba(),
                                              .decalage = m_enfonce ? Decalage{2, 2} : Decalage{4, 4}}};
        PtrElement corps =
            boite({.remplissage = moteur::Marges::symetriques(retrait, 0),
                   .decoration = deco,
                   .contraintes = moteur::Contraintes{0, moteur::infini, hauteurMin, moteur::infini},
                   .enfant = rangee});
        // Only the principal variant moves; for the others the target stays (0, 0), though a press
        // still runs 80 ms of rebuilds.
        corps = moteur::Transformation::translation(translationCourante(p && m_enfonce), corps);

        if (actif) {
            auto detecteur = std::make_shared<moteur::DetecteurGestes>(corps);
            detecteur->comportement = moteur::Comportement::opaque;
            auto tap = b.onTap;
            detecteur->surTape = [tap] { tap(); };
            // Down, up and cancel all go through enfoncer, which ignores a repeat of the current
            // state, so an up after a cancel does nothing.
            detecteur->surTapeBas = [this](Decalage) { enfoncer(true); };
            detecteur->surTapeHaut = [this](Decalage) { enfoncer(false); };
            detecteur->surTapeAnnulee = [this] { enfoncer(false); };
            corps = detecteur;
        }
        // One button for assistive tools, named by its label, its inner texts and icon not apart.
        return moteur::Semantique::bouton(b.libelle, moteur::cree<::Opacite>(actif ? 1.0 : 0.5, corps), b.onTap,
                                          actif);
    }

    bool enfonce() const { return m_enfonce; }

private:
    void enfoncer(bool v) {
        if (v == m_enfonce || !element().onTap) return;
        // Start from the translation shown now, computed with the old state, so a release midway
        // through a press sets off from e.g. (1, 1) instead of jumping.
        m_depart = translationCourante(element().variante == Variante::principal && m_enfonce);
        m_debut = moteur::Horloge::courante().monotoneMs();
        // The start time is set before the rebuild, so the very next build already interpolates
        // from m_depart.
        modifier([&] { m_enfonce = v; });
        m_cadence.demarrer();
    }

    // The translation, moving linearly over 80 ms from where it was towards (2, 2) or (0, 0).
    Decalage translationCourante(bool enfonce) {
        const Decalage cible = enfonce ? Decalage{2, 2} : Decalage{};
        if (!m_debut) return cible;
        const double ecoule = double(moteur::Horloge::courante().monotoneMs() - *m_debut);
        // Fraction of the 80 ms elapsed, clamped: 40 ms into a press from (0, 0) gives f = 0.5 and
        // a translation of (1, 1).
        const double f = std::clamp(ecoule / double(Bouton::dureeEnfoncement.count()), 0.0, 1.0);
        // The first build past the duration ends the move and stops the per-frame rebuilds.
        if (f >= 1) {
            m_debut.reset();
            m_cadence.arreter();
            return cible;
        }
        return m_depart + (cible - m_depart) * f;
    }

    bool m_enfonce = false;
    // Rebuilds once per frame while the translation moves.
    moteur::Cadenceur m_cadence{[this](moteur::Duree) { modifier(); }};
    Decalage m_depart;
    // Monotonic start time in ms of the running move; empty when none runs, and then the face sits
    // at its target.
    std::optional<int64_t> m_debut;
};

} // namespace

std::unique_ptr<moteur::State> Bouton::creerEtat() const {
    return std::make_unique<EtatBouton>();
}

std::pair<moteur::Couleur, moteur::Couleur> Badge::couleurs(CouleurBadge c) {
    switch (c) {
    case CouleurBadge::vert:
        return {Couleurs::fondVert.rgba(), Couleurs::vert.rgba()};
    case CouleurBadge::rouge:
        return {Couleurs::fondErreur.rgba(), Couleurs::rougeFonce.rgba()};
    case CouleurBadge::jaune:
        return {Couleurs::fondAttente.rgba(), Couleurs::texteAttente.rgba()};
    case CouleurBadge::bleu:
        return {Couleurs::fondBleu.rgba(), Couleurs::primaire.rgba()};
    case CouleurBadge::gris:
        return {Couleurs::bordure.rgba(), Couleurs::attenue.rgba()};
    }
    return {};
}

// A compact pill: 8 px of padding at the sides, 2 above and below, corner radius 6, 12-size text
// at weight 800 in the badge's text colour.
PtrElement Badge::construire(moteur::Contexte&) const {
    const auto [fond, encre] = couleurs(couleur);
    return boite(
        {.remplissage = moteur::Marges{8, 2, 8, 2},
         .decoration = moteur::DecorationBoite{.couleur = fond, .rayons = moteur::Rayons::tous(6)},
         .enfant =
             ::texte(texte, {.style = jetons::texte(jetons::t12, {.couleur = encre.qt(), .graisse = 800})})});
}
