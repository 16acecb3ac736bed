// The text inputs of the staff screens, built one on the other: the bare input with its hint
// (`EditableTextSimple`), the labelled field (`Champ`) and the search-style box (`BoiteSaisie`).
// Digits-only inputs without a length of their own take at most 9 digits, so that no amount or
// quantity typed in them can overflow.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/saisie/clavier.h"
#include "moteur/saisie/controleur.h"
#include "moteur/saisie/focus.h"
#include "moteur/texte/style_texte.h"

#include <functional>
#include <optional>
#include <string>

// The length of a digits-only input that gives none.
inline constexpr int longueurChiffresParDefaut = 9;

struct ChampsEditableTextSimple {
    moteur::ControleurTexte* controleur = nullptr; // none: the input makes and owns its own
    moteur::NoeudFocus* focus = nullptr;           // required, owned by the caller
    moteur::StyleTexte style;                      // of the typed text, over the ambient style
    std::optional<std::string> indication;         // hint shown while the text is empty
    bool multiligne = false;                       // several lines, starting at the top-left
    int lignesMax = 0; // several lines: the most shown, then they scroll (0: all)
    bool chiffres = false;                         // digits only (numeric keyboard unless told)
    bool signe = false;                            // with `chiffres`: a leading minus sign too
    bool centre = false;                           // text and hint centred
    std::optional<moteur::TypeClavier> clavier;
    std::optional<int> longueurMax; // characters; 9 for a digits-only input that gives none
    bool masque = false;            // hide the typed characters
    bool autofocus = false;
    bool garderFocus = false; // Enter keeps the focus
    std::function<void(const std::string&)> onChange; // after each change of the text
    std::function<void(const std::string&)> onValide; // the keyboard's done action
    std::string libelle; // the input's accessible name
};

class EditableTextSimple : public moteur::ElementAvecEtat, public ChampsEditableTextSimple {
public:
    explicit EditableTextSimple(ChampsEditableTextSimple champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsEditableTextSimple(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

struct ChampsChamp {
    std::string libelle;                           // above the box; also the field's accessible name
    moteur::ControleurTexte* controleur = nullptr; // owned by the caller
    std::optional<std::string> indication;
    std::optional<std::string> aide; // help text under the box
    std::optional<moteur::StyleTexte> styleAide;
    std::optional<moteur::StyleTexte> style; // of the typed text; 16/24 semi-bold by default
    std::optional<moteur::TypeClavier> clavier;
    std::optional<int> longueurMax;
    bool masque = false;
    bool autofocus = false;
    bool chiffres = false;
    bool signe = false;            // with `chiffres`: a whole number that may be negative ("-" first)
    bool code = false;             // large spaced centred digits, in a box at least 60 high
    std::optional<double> hauteur; // minimum height of the box
    double ecartLibelle = 6;       // between the label and the box
    bool libelleVisible = true;    // false: the label is only the field's accessible name
    bool multiligne = false;       // a text area: lines from the top-left, Enter makes a new line
    int lignesMax = 0;             // a text area: the most lines shown, then they scroll (0: all)
    std::function<void(const std::string&)> onChange;
    std::function<void(const std::string&)> onValide;
};

// The labelled field: the label, a white box whose 2-px border turns blue while it has the focus,
// and an optional help text. It owns its focus node.
class Champ : public moteur::ElementAvecEtat, public ChampsChamp {
public:
    explicit Champ(ChampsChamp champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsChamp(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return libelle; }
};

struct ChampsBoiteSaisie {
    moteur::ControleurTexte* controleur = nullptr; // owned by the caller
    std::string indication;
    double hauteurMin = 52;           // 52 for a search box, 48 for a quantity box
    std::optional<std::string> icone; // SVG markup of a leading icon
    bool autofocus = false;
    bool garderFocus = false; // Enter keeps the focus: a barcode scanner can type code after code
    bool chiffres = false;
    std::function<void(const std::string&)> onValide;
    std::string libelle; // the input's accessible name; empty: its hint
};

// The search-style box: a white box with a light border, an optional leading icon and a one-line
// input; a tap anywhere on it gives the input the focus. It owns its focus node.
class BoiteSaisie : public moteur::ElementAvecEtat, public ChampsBoiteSaisie {
public:
    explicit BoiteSaisie(ChampsBoiteSaisie champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsBoiteSaisie(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    // The width of the leading icon for an inner width `w` (infinite: unbounded): 20 − 560 / (w + 20),
    // never below 0.
    static double largeurIcone(double w);
};
