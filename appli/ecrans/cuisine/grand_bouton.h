// The large button of the kitchen board and its dialogs: a centred bold label on a colour, with an
// optional border, at least 56 px high with 12-px corners; without an action it is disabled and
// drawn at half opacity.
#pragma once

#include "moteur/elements/composants.h"

#include <QColor>

#include <functional>
#include <optional>
#include <string>

struct ChampsGrandBouton {
    std::string libelle;
    QColor fond;
    QColor couleurTexte;
    std::optional<QColor> bordure;
    double epaisseurBordure = 2;
    std::function<void()> action; // none: disabled
};

class GrandBouton : public moteur::ElementSansEtat, public ChampsGrandBouton {
public:
    explicit GrandBouton(ChampsGrandBouton champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsGrandBouton(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return libelle; }
};
