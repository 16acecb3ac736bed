#include "moteur/elements/construction.h"

#include "moteur/elements/noeud.h"

#include <algorithm>

namespace moteur {

void ProprietaireConstruction::ajouterSale(Noeud* n) {
    const bool rien = m_sales.empty();
    m_sales.push_back(n);
    if (rien && !m_enCours && demanderImage) demanderImage();
}

void ProprietaireConstruction::oublier(Noeud* n) {
    std::erase(m_sales, n);
}

void ProprietaireConstruction::reconstruireSales() {
    m_enCours = true;
    while (!m_sales.empty()) {
        std::stable_sort(m_sales.begin(), m_sales.end(),
                         [](Noeud* a, Noeud* b) { return a->profondeur() < b->profondeur(); });
        Noeud* n = m_sales.front();
        m_sales.erase(m_sales.begin());
        if (n->monte() && n->sale()) n->reconstruire();
    }
    m_enCours = false;
}

} // namespace moteur
