// The render objects under a pointer, deepest first, each with the position in its own coordinates.
#pragma once

#include "moteur/base/geometrie.h"

#include <vector>

namespace moteur {

class RenduBoite;

class ResultatImpact {
public:
    struct Entree {
        RenduBoite* cible;
        Decalage local;
    };
    void ajouter(RenduBoite* cible, Decalage local) { m_entrees.push_back({cible, local}); }
    const std::vector<Entree>& entrees() const { return m_entrees; }
    bool contient(const RenduBoite* r) const;

private:
    std::vector<Entree> m_entrees;
};

} // namespace moteur
