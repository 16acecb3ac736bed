// The owner kit's inputs: a choice list that opens its options in a sheet, two tab bars (buttons,
// pills), the labelled on/off switch and the multi-line text area. All but the text area are
// controlled: they show the value the page gives and report a change; the page rebuilds them.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace moteur {
class ControleurTexte;
}

namespace patron {

// Key and label of each choice, in order (an empty key is an ordinary key).
using Options = std::vector<std::pair<std::string, std::string>>;

// A labelled field showing the current choice (or the key itself when it is not an option); a tap
// opens a sheet of the options titled `libelle`, and the chosen key goes to `onChanged`, also when
// it is the current one. `compacte`: as wide as the widest label (at least `largeurMin`).
struct ChampsSelectionPatron {
    std::string libelle;
    Options options;
    std::string valeur;
    std::function<void(const std::string&)> onChanged;
    bool compacte = false;
    double largeurMin = 0;
};
class SelectionPatron : public moteur::ElementAvecEtat, public ChampsSelectionPatron {
public:
    explicit SelectionPatron(ChampsSelectionPatron champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsSelectionPatron(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return texteChoisi(); }
    // The shown text: the label of `valeur`, else `valeur` itself.
    std::string texteChoisi() const;
    // The fitted width of the compact field.
    double largeur() const;
};

// A wrapping bar of tab buttons (the selected one blue), 8 px apart; a tap gives the tab's position.
class Onglets : public moteur::ElementSansEtat {
public:
    Onglets(std::vector<std::string> libelles, int index, std::function<void(int)> onChanged, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), libelles(std::move(libelles)), index(index),
          onChanged(std::move(onChanged)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::vector<std::string> libelles;
    int index;
    std::function<void(int)> onChanged;
};

// The same with rounded pills (the selected one ink with white text).
class OngletsPilule : public Onglets {
public:
    using Onglets::Onglets;
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// A labelled on/off switch; the whole row takes the tap and gives the opposite value.
struct ChampsInterrupteur {
    std::string libelle;
    std::optional<std::string> aide;
    bool valeur = false;
    std::function<void(bool)> onChanged;
    bool desactive = false;
    bool compact = false;
};
class Interrupteur : public moteur::ElementSansEtat, public ChampsInterrupteur {
public:
    explicit Interrupteur(ChampsInterrupteur champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsInterrupteur(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// A labelled multi-line text area that grows with its text above `hauteurMin`; its border is blue
// while it has the focus. The text lives in the page's controller.
struct ChampsZoneTextePatron {
    std::string libelle;
    moteur::ControleurTexte* controleur = nullptr; // owned by the page
    int longueurMax = 200;
    std::optional<std::string> indication;
    double hauteurMin = 80;
    std::function<void(const std::string&)> onChanged;
};
class ZoneTextePatron : public moteur::ElementAvecEtat, public ChampsZoneTextePatron {
public:
    explicit ZoneTextePatron(ChampsZoneTextePatron champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsZoneTextePatron(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

} // namespace patron
