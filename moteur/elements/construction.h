// Owner of a node tree: the nodes to rebuild, rebuilt once per frame in depth order (parents first).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moteur {

class Noeud;
class Element;
class Cle;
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

    // Items a list let go that another list of the same group may take up during the same layout
    // (a keyed card moving from one column to the next keeps its nodes, its state and its layout).
    // Those not taken up are unmounted by `demonterLaisses`, or when the list they left unmounts.
    void laisser(const std::string& groupe, Noeud* origine, std::unique_ptr<Noeud> n);
    // The node left by a list of `groupe` under `cle` that `e` can update, taken out of the pool.
    std::unique_ptr<Noeud> reprendreLaisse(const std::string& groupe, const Cle& cle, const Element& e);
    void demonterLaisses(const Noeud* origine = nullptr);

private:
    std::vector<Noeud*> m_sales;
    struct Laisse {
        std::string groupe;
        Noeud* origine;
        std::unique_ptr<Noeud> noeud;
    };
    std::vector<Laisse> m_laisses;
    bool m_enCours = false;
};

} // namespace moteur
