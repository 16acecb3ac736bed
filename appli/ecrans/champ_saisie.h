// A labelled one-line text field of the access screens: a label above a white bordered box holding
// the editable text, its hint while empty, and an optional large code form (digits, centred, title
// font with wide letter spacing). The controller and the focus node belong to the screen.
#pragma once

#include "moteur/elements/composants.h"

#include <optional>
#include <string>

namespace moteur {
class ControleurTexte;
class NoeudFocus;
} // namespace moteur

class ChampSaisie : public moteur::ElementAvecEtat {
public:
    ChampSaisie(std::string libelle, moteur::ControleurTexte* controleur, moteur::NoeudFocus* focus,
                moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), libelle(std::move(libelle)), controleur(controleur),
          focus(focus) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::string libelle;
    moteur::ControleurTexte* controleur;
    moteur::NoeudFocus* focus;
    std::string indication;
    bool chiffres = false; // digits only, numeric keyboard
    std::optional<int> longueurMax;
    bool grandCode = false;
};
