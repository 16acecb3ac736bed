/*
 * Keeps the nodes waiting to be rebuilt and a pool of nodes that lists have let go. Marking a node
 * dirty requests a frame; the rebuild pass then empties the pool and rebuilds parents first. A
 * released node is either taken back by group, key and type or unmounted.
 */
#include "moteur/elements/construction.h"

#include "moteur/elements/element.h"
#include "moteur/elements/noeud.h"
#include "moteur/rendu/rendu.h"

#include <algorithm>

namespace moteur {

void ProprietaireConstruction::ajouterSale(Noeud* n) {
    const bool rien = m_sales.empty();
    m_sales.push_back(n);
    // A frame is asked for only on the first dirty node outside a pass; later ones, and those
    // dirtied during the pass, are picked up by the loop in reconstruireSales.
    if (rien && !m_enCours && demanderImage) demanderImage();
}

void ProprietaireConstruction::oublier(Noeud* n) {
    std::erase(m_sales, n);
}

void ProprietaireConstruction::reconstruireSales() {
    // Left during a layout that did not end in a frame.
    demonterLaisses();
    m_enCours = true;
    while (!m_sales.empty()) {
        // Sorted again on each turn because rebuilding can queue new nodes; the stable sort keeps
        // equal depths in arrival order, so depths 3, 1, 2 run as 1, 2, 3.
        std::stable_sort(m_sales.begin(), m_sales.end(),
                         [](Noeud* a, Noeud* b) { return a->profondeur() < b->profondeur(); });
        Noeud* n = m_sales.front();
        m_sales.erase(m_sales.begin());
        // A node already rebuilt with its parent is no longer dirty, and one unmounted meanwhile
        // is skipped.
        if (n->monte() && n->sale()) n->reconstruire();
    }
    m_enCours = false;
}

void ProprietaireConstruction::laisser(const std::string& groupe, Noeud* origine, std::unique_ptr<Noeud> n) {
    m_laisses.push_back({groupe, origine, std::move(n)});
}

std::unique_ptr<Noeud> ProprietaireConstruction::reprendreLaisse(const std::string& groupe, const Cle& cle,
                                                                 const Element& e) {
    for (auto it = m_laisses.begin(); it != m_laisses.end(); ++it)
        if (it->groupe == groupe && it->noeud->element().cle() == cle &&
            Element::peutMettreAJour(it->noeud->element(), e)) {
            std::unique_ptr<Noeud> n = std::move(it->noeud);
            m_laisses.erase(it);
            return n;
        }
    return nullptr;
}

void ProprietaireConstruction::demonterLaisses(const Noeud* origine) {
    std::vector<Laisse> partants;
    for (auto it = m_laisses.begin(); it != m_laisses.end();) {
        if (origine && it->origine != origine) {
            ++it;
            continue;
        }
        partants.push_back(std::move(*it));
        it = m_laisses.erase(it);
    }
    for (auto& l : partants) {
        // Its box left its list still attached: detached first, it goes without marking anything.
        if (RenduBoite* r = l.noeud->renduDescendant(); r && !r->parent()) r->detacher();
        l.noeud->demonter();
    }
}

} // namespace moteur
