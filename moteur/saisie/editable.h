// The editable text, single or multi line: shows a controller's text in a style, with caret (blinking
// on the engine's clock), selection by pointer and keyboard, clipboard, input method composition,
// hidden text, input filters, keyboard kind, autofocus, change and submit actions, and the focus
// given up on a tap outside it. The focus node and the controller belong to the caller.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/saisie/clavier.h"
#include "moteur/saisie/controleur.h"
#include "moteur/saisie/filtres.h"
#include "moteur/texte/paragraphe.h"

#include <QColor>
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class NoeudFocus;

class TexteEditable : public ElementAvecEtat {
public:
    TexteEditable(ControleurTexte* controleur, NoeudFocus* focus, StyleTexte style = {}, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), controleur(controleur), focus(focus), style(std::move(style)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override;
    // A text field: its text as value (never when `masque`), focus action on its focus node.
    bool remplirSemantique(const Noeud& n, InfosSemantiques& s) const override;
    std::string libelle; // for assistive tools: what the field is for

    ControleurTexte* controleur; // required, owned by the caller
    NoeudFocus* focus;           // required, owned by the caller
    StyleTexte style;            // merged over the inherited default text style
    AlignementTexte alignement = AlignementTexte::debut;
    bool multiligne = false; // lines wrap, Enter starts a new line, the box grows with the text
    int lignesMin = 1;
    int lignesMax = 0; // multi-line: the box grows up to this many lines (0: no limit), then its lines
                       // scroll to keep the caret in view
    bool masque = false; // every character shown as a bullet; no copy or cut
    TypeClavier clavier = TypeClavier::texte;
    std::vector<FiltreSaisie> filtres; // applied in order to every edit that changes the text
    bool autofocus = false;
    bool retirerFocusTapeExterieur = true;
    QColor couleurCurseur{0x10, 0x20, 0x4F};
    QColor couleurSelection{0x1F, 0x4F, 0xD1, 0x50};
    double largeurCurseur = 2;
    std::function<void(const std::string&)> surChange; // after every change of the text by the user
    std::function<void(const std::string&)> surValide; // Enter on a single line (the focus is given up first)
    bool garderFocusEnValidant = false; // Enter keeps the focus (a field a barcode scanner types into)
};

// Half a period of the caret's blink.
inline constexpr Duree demiPeriodeCurseur{500};

} // namespace moteur
