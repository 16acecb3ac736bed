// The empty element: the smallest box its constraints allow, painting nothing.
#pragma once

#include "moteur/elements/noeud_rendu.h"

namespace moteur {

class Vide : public ElementRenduFeuille {
public:
    explicit Vide(Cle cle = {}) : ElementRenduFeuille(std::move(cle)) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
};

} // namespace moteur
