/*
 * Form controls of the owner space: a choice field opening a sheet of option buttons, two tab
 * bars, a toggle and a multi-line text area. Each builds from the ui kit's boxes, rows and
 * buttons, and wraps its tappable part in a semantics node whose activation runs the same callback
 * as a tap. The choice field's state runs the sheet through an `Occupation`, awaits the chosen key
 * and passes it to `onChanged` only while the field's guard holds. The text area's state listens
 * to its focus node so that its border follows the focus.
 */
#include "patron/kit/choix.h"

#include "patron/kit/feuille.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/saisie/focus.h"
#include "moteur/texte/paragraphe.h"
#include "ui/occupation.h"

#include <QPainter>
#include <QPainterPath>

using namespace moteur;
namespace P = CouleursPatron;

namespace patron {

namespace {

// Used both to draw the chosen text and to measure options in `largeur`, so the two stay in step.
StyleTexte styleChamp() {
    return jetons::texte(jetons::t(16), {.couleur = P::encre});
}

StyleTexte styleLibelle() {
    return jetons::texte(jetons::t(14, 20), {.couleur = P::encre, .graisse = 800});
}

// The small ink chevron at the end of a choice field.
class FlecheListe : public Peintre {
public:
    // A V from the top corners to the bottom middle, inset by half the 2.2 stroke so the round
    // caps stay inside; in a 9×6 box the points are (1.1, 1.3), (4.5, 4.8), (7.9, 1.3).
    void peindre(ContextePeinture& ctx, Taille t) const override {
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(P::encre, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        QPainterPath v;
        v.moveTo(1.1, 1.3);
        v.lineTo(t.largeur / 2, t.hauteur - 1.2);
        v.lineTo(t.largeur - 1.1, 1.3);
        p.drawPath(v);
        p.restore();
    }
    // It has no fields, so nothing ever calls for a repaint.
    bool doitRepeindre(const Peintre&) const override { return false; }
};

// The chosen key reaches `onChanged` only while the field is still shown.
QCoro::Task<> choisir(Contexte& ctx, Garde garde, std::string libelle, Options options, std::string valeur,
                      std::function<void(const std::string&)> onChanged) {
    // One button per option, the current one blue; a tap closes the sheet with that option's key
    // as its result. Options and value are captured by copy, as the sheet outlives this call's
    // arguments.
    ContenuFeuille contenu = [options, valeur](Contexte&) -> PtrElement {
            Enfants boutons;
            for (const auto& [cle, texteOption] : options)
                boutons.push_back(cree<Constructeur>([cle = cle, texteOption = texteOption, courant = cle == valeur](Contexte& c) {
                    return cree<Bouton>(ChampsBouton{.libelle = texteOption,
                                                     .variante = courant ? Variante::bleu : Variante::secondaire,
                                                     .hauteur = 48,
                                                     .tailleTexte = jetons::t(15, 20),
                                                     .pleineLargeur = true,
                                                     .onTap = [&c, cle] { fermerFeuille(c, cle); }},
                                        Cle("option:" + cle));
                }));
            return colonne(std::move(boutons), 8, AlignementTransversal::etirer, AlignementPrincipal::debut,
                           TailleAxePrincipal::min);
    };
    // Empty when the sheet is closed without a choice, and then nothing is called.
    const std::optional<std::string> cle = co_await ouvrirFeuille<std::string>(ctx, std::move(contenu), std::move(libelle));
    // The guard is checked after the wait, since the field may have left the screen while the
    // sheet was open.
    if (cle && onChanged && garde) onChanged(*cle);
}

} // namespace

// The text of the first option whose key matches; a value matching none is shown as the raw key
// itself.
std::string SelectionPatron::texteChoisi() const {
    for (const auto& [cle, texteOption] : options)
        if (cle == valeur) return texteOption;
    return valeur;
}

// The widest option laid out on one unbounded line, plus a fixed 48.42, never below `largeurMin`;
// a widest option of 100 gives 148.42.
double SelectionPatron::largeur() const {
    double plusLarge = 0;
    for (const auto& [cle, texteOption] : options) {
        Paragraphe p(SpanTexte(QString::fromStdString(texteOption), styleChamp()));
        p.mettreEnPage(infini);
        plusLarge = std::max(plusLarge, p.largeurIntrinsequeMax());
    }
    return std::max(plusLarge + 48.42, largeurMin);
}

namespace {

class EtatSelection : public StateDe<SelectionPatron> {
public:
    PtrElement construire(Contexte& ctx) override;

private:
    Occupation m_ouverture{*this}; // one sheet of choices at a time
};

} // namespace

std::unique_ptr<State> SelectionPatron::creerEtat() const {
    return std::make_unique<EtatSelection>();
}

// Compact fields take the width of their widest option; others take all the width offered.
PtrElement EtatSelection::construire(Contexte& ctx) {
    const SelectionPatron& e = element();
    const bool compacte = e.compacte;
    PtrElement champ = boite(
        {.remplissage = Marges::symetriques(14, 0),
         .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                       .bordure = Bordure::toutes(P::ligne.rgba(), 2),
                                       .rayons = Rayons::tous(12)},
         .largeur = compacte ? std::optional<double>(e.largeur()) : std::optional<double>(infini),
         .hauteur = 48,
         .enfant = rangee({cree<Etendu>(texte(e.texteChoisi(), {.style = styleChamp(),
                                                              .lignesMax = 1,
                                                              .debordement = Debordement::ellipse})),
                           cree<BoiteTaillee>(8.0, std::nullopt),
                           cree<Dessin>(std::make_shared<FlecheListe>(), Taille{9, 6})})},
        Cle("champ-selection"));
    // Kept by address for the tap handler, which runs after this build returns.
    Contexte* c = &ctx;
    auto ouvrir = [this, c] {
        m_ouverture.lancer([this, c] {
            const SelectionPatron& s = element();
            // The element is read at the tap, not at build, so the sheet gets the latest options,
            // value and callback.
            return choisir(*c, garde(), s.libelle, s.options, s.valeur, s.onChanged);
        });
    };
    // One button named by the label (drawn above, not read apart), whose value is the choice shown.
    return cree<Semantique>(InfosSemantiques{.libelle = e.libelle,
                                             .valeur = e.texteChoisi(),
                                             .role = RoleSemantique::bouton,
                                             .surAppui = ouvrir},
                            colonne({texte(e.libelle, {.style = styleLibelle()}),
                                     cree<BoiteTaillee>(std::nullopt, 6.0), tape(champ, ouvrir)},
                                    0,
                                    compacte ? AlignementTransversal::debut : AlignementTransversal::etirer,
                                    AlignementPrincipal::debut, TailleAxePrincipal::min));
}

namespace {

// A wrapping row with 8 between tabs, shared by both tab bars.
PtrElement barre(Enfants onglets) {
    return cree<RangeeRepliee>(8, std::move(onglets), 0.5, false);
}

} // namespace

// One button per label, blue for the one at `index`; an index outside the labels highlights none.
// Each tap hands its position to `onChanged`, and does nothing when there is none.
PtrElement Onglets::construire(Contexte&) const {
    Enfants boutons;
    for (size_t i = 0; i < libelles.size(); ++i) {
        const int position = static_cast<int>(i);
        auto f = onChanged;
        boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = libelles[i],
                                                    .variante = position == index ? Variante::bleu : Variante::secondaire,
                                                    .hauteur = 44,
                                                    .tailleTexte = jetons::t(15, 20),
                                                    .onTap = [f, position] {
                                                        if (f) f(position);
                                                    }},
                                       Cle("onglet:" + std::to_string(position))));
    }
    return barre(std::move(boutons));
}

PtrElement OngletsPilule::construire(Contexte&) const {
    Enfants pilules;
    for (size_t i = 0; i < libelles.size(); ++i) {
        const int position = static_cast<int>(i);
        const bool choisi = position == index;
        auto f = onChanged;
        // The same callback serves the tap and the semantic activation, so both choose alike.
        auto choisir = [f, position] {
            if (f) f(position);
        };
        // Selected pills are filled with ink and written in white; the radius 999 rounds the ends
        // fully at any height, and the height is at least 44.
        pilules.push_back(cree<Semantique>(
            InfosSemantiques{.libelle = libelles[i],
                             .role = RoleSemantique::bouton,
                             .selectionne = choisi,
                             .surAppui = choisir},
            tape(boite({.remplissage = Marges::symetriques(18, 12),
                        .decoration = DecorationBoite{.couleur = (choisi ? P::encre : P::blanc).rgba(),
                                                      .bordure = Bordure::toutes(P::encre.rgba(), 2),
                                                      .rayons = Rayons::tous(999)},
                        .contraintes = Contraintes{0, infini, 44, infini},
                        .enfant = texte(libelles[i],
                                        {.style = jetons::texte(
                                             jetons::t(15, 20),
                                             {.couleur = choisi ? P::blanc : P::encre, .graisse = 800})})},
                       Cle("onglet:" + std::to_string(position))),
                 choisir)));
    }
    return barre(std::move(pilules));
}

// The knob's side follows `valeur`: right on a blue track, left on a grey one, 24 wide in a 56×32
// track with 2 of padding.
PtrElement Interrupteur::construire(Contexte&) const {
    Enfants textes{texte(libelle, {.style = jetons::texte(jetons::t(15, 20), {.couleur = P::encre, .graisse = 800})})};
    if (aide) textes.push_back(texte(*aide, {.style = jetons::texte(jetons::t(13, 18), {.couleur = P::attenue})}));
    PtrElement colonneTextes = colonne(std::move(textes), 2, AlignementTransversal::debut, AlignementPrincipal::debut,
                                       TailleAxePrincipal::min);
    PtrElement bouton = boite({.alignement = valeur ? Alignement::centreDroite() : Alignement::centreGauche(),
                               .remplissage = Marges::symetriques(2, 0),
                               .decoration = DecorationBoite{.couleur = (valeur ? P::bleu : P::ligne).rgba(),
                                                             .bordure = Bordure::toutes(P::encre.rgba(), 2),
                                                             .rayons = Rayons::tous(16)},
                               .largeur = 56,
                               .hauteur = 32,
                               .enfant = boite({.decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                                                              .forme = Forme::cercle},
                                                .largeur = 24,
                                                .hauteur = 24})},
                              Cle("interrupteur"));
    // A disabled switch is drawn at half opacity and, below, gets no tap handler and no semantic
    // action.
    if (desactive) bouton = cree<::Opacite>(0.5, bouton);
    // Compact rows take their content's width; otherwise the texts expand and push the switch to
    // the end.
    PtrElement ligne =
        compact ? rangee({colonneTextes, cree<BoiteTaillee>(16.0, std::nullopt), bouton}, 0,
                         AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min)
                : rangee({cree<Etendu>(colonneTextes), cree<BoiteTaillee>(16.0, std::nullopt), bouton});
    ligne = cree<Rembourrage>(Marges::symetriques(0, 8), ligne);
    // A toggle named by its label, with its on/off state.
    InfosSemantiques s{
        .libelle = libelle, .role = RoleSemantique::caseACocher, .actif = !desactive, .coche = valeur};
    if (desactive) return cree<Semantique>(std::move(s), ligne);
    auto f = onChanged;
    const bool v = valeur;
    // Captures the value of this build: it asks for its opposite, and the parent must rebuild with
    // the new value for the next tap to flip it back.
    auto basculer = [f, v] {
        if (f) f(!v);
    };
    s.surAppui = basculer;
    return cree<Semantique>(std::move(s), tape(ligne, basculer));
}

namespace {

class EtatZoneTexte : public StateDe<ZoneTextePatron> {
public:
    // The border colour depends on the focus, so each focus change rebuilds while the state is
    // mounted.
    void initialiser() override {
        m_ecoute = m_focus.ecouter([this] {
            if (monte()) modifier();
        });
    }
    // Stops listening with the id from `initialiser`, so the node does not call into a state that
    // is gone.
    void liberer() override { m_focus.nePlusEcouter(m_ecoute); }

    PtrElement construire(Contexte&) override {
        const ZoneTextePatron& e = element();
        const bool focus = m_focus.aLeFocus();
        PtrElement saisie = cree<EditableTextSimple>(ChampsEditableTextSimple{.controleur = e.controleur,
                                                                             .focus = &m_focus,
                                                                             .style = styleChamp(),
                                                                             .indication = e.indication,
                                                                             .multiligne = true,
                                                                             .longueurMax = e.longueurMax,
                                                                             .onChange = e.onChanged,
                                                                             .libelle = e.libelle},
                                                    Cle("saisie"));
        PtrElement cadre = boite({.alignement = Alignement::hautGauche(),
                                  .remplissage = Marges::symetriques(14, 12),
                                  .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                                                .bordure = Bordure::toutes(
                                                                    (focus ? P::bleu : P::ligne).rgba(), 2),
                                                                .rayons = Rayons::tous(12)},
                                  .contraintes = Contraintes{0, infini, e.hauteurMin, infini},
                                  .enfant = saisie},
                                 Cle("zone"));
        // The frame's tap asks for focus, so a tap in its padding or below a short text focuses
        // the field; it is translucent so the editable text under it is still hit.
        return colonne({texte(e.libelle, {.style = styleLibelle()}), cree<BoiteTaillee>(std::nullopt, 6.0),
                        tape(cadre, [this] { m_focus.demanderFocus(); }, Comportement::translucide)},
                       0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }

private:
    // Owned by the state and lent by address to the editable text, so the focus holds across
    // rebuilds.
    NoeudFocus m_focus;
    int m_ecoute = 0;
};

} // namespace

std::unique_ptr<State> ZoneTextePatron::creerEtat() const {
    return std::make_unique<EtatZoneTexte>();
}

} // namespace patron
