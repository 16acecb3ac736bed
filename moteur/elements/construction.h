// Owner of a node tree: the nodes to rebuild, rebuilt once per frame in depth order (parents first).
#pragma once

#include <functional>
#include <vector>

namespace moteur {

class Noeud;
class ArbreSemantique;

class ProprietaireConstruction {
public:
    // Called when a node becomes dirty while none was (the view then requests a frame).
    std::function<void()> demanderImage;
    // Runs `f` once after the next frame (set by the view that owns this tree).
    std::function<void(std::function<void()>)> apresImage;
    // The semantics tree the nodes keep up to date, when the view keeps one.
    ArbreSemantique* arbreSemantique = nullptr;

    void ajouterSale(Noeud* n);
    void oublier(Noeud* n);
    void reconstruireSales();
    bool aFaire() const { return !m_sales.empty(); }

private:
    std::vector<Noeud*> m_sales;
    bool m_enCours = false;
};

} // namespace moteur
