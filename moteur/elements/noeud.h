// A node: the mounted instance of an element, in the tree that outlives rebuilds. It owns its children
// (and, for a rendering element, its render object); links up the tree are raw pointers.
#pragma once

#include "moteur/elements/element.h"

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

namespace moteur {

class RenduBoite;
class ProprietaireConstruction;
class NoeudRendu;
class NoeudHerite;
class EntreeSemantique;
class ArbreSemantique;

class Noeud {
public:
    explicit Noeud(PtrElement e);
    virtual ~Noeud();
    Noeud(const Noeud&) = delete;
    Noeud& operator=(const Noeud&) = delete;

    const Element& element() const { return *m_element; }
    const PtrElement& elementPartage() const { return m_element; }
    Noeud* parent() const { return m_parent; }
    int profondeur() const { return m_profondeur; }
    ProprietaireConstruction* proprietaire() const { return m_proprietaire; }
    bool monte() const { return m_monte; }
    bool sale() const { return m_sale; }

    void monter(Noeud* parent, int emplacement);
    // For the root only: mounts without a parent under a build owner.
    void monterRacine(ProprietaireConstruction* p);
    virtual void mettreAJour(PtrElement nouveau);
    void demonter();
    // Moves this mounted subtree under `parent`, a mounted node of the same tree that sees the same
    // inherited data as its parent now (what its nodes read stays right) and hangs in the same
    // semantics tree (its entries hang under `parent`'s from then on); its render object must already
    // have left its render parent. False, and nothing done, when that does not hold.
    bool deplacerSous(Noeud* parent, int emplacement);
    // The slot among its parent render node's children (passed down through components).
    virtual void definirEmplacement(int e) { m_emplacement = e; }
    void marquerSale();
    void reconstruire();

    virtual void visiterEnfants(const std::function<void(Noeud&)>& f) const {}
    // This node's render object, or that of its first rendering descendant.
    virtual RenduBoite* renduDescendant() const;
    // The nearest render object at or above this node (for geometry queries).
    RenduBoite* renduEnglobant() const;
    // The render node under which this node's children attach their render objects.
    virtual NoeudRendu* renduPourEnfants();

    // Inherited data of type T above this node; `dependreDe` also rebuilds this node when it changes.
    template <class T> const T* dependreDe() { return static_cast<const T*>(dependre(typeid(T), true)); }
    template <class T> const T* chercher() { return static_cast<const T*>(dependre(typeid(T), false)); }

    int nombreConstructions() const { return m_nbConstructions; }

    // Semantics: the entry this node carries (none for most), and the one that covers it (its own or
    // the nearest above); both null when the view keeps no semantics tree.
    EntreeSemantique* entreeSemantique() const { return m_entreeSemantique.get(); }
    EntreeSemantique* semantiqueEnglobante() const { return m_semantique; }

protected:
    virtual void surMonte() {}
    virtual void surDemonte() {}
    virtual void construire() {}
    // Reconciles one child slot: keeps, updates, replaces or removes the child node.
    std::unique_ptr<Noeud> mettreAJourEnfant(std::unique_ptr<Noeud> enfant, PtrElement nouveau,
                                             int emplacement);

    int m_emplacement = 0;
    NoeudRendu* m_ancetreRendu = nullptr;
    int m_nbConstructions = 0;
    using Herites = std::unordered_map<std::type_index, NoeudHerite*>;
    std::shared_ptr<const Herites> m_herites;

private:
    friend class NoeudHerite;
    friend class ProprietaireConstruction;
    const Element* dependre(std::type_index t, bool abonner);
    void attacherSemantique(ArbreSemantique& arbre);
    void rafraichirSemantique();
    void redefinirProfondeur(int p);
    void reancrer(NoeudRendu* ancien, NoeudRendu* nouveau);
    // The nodes below enclosed by `ancienne` are enclosed by `nouvelle` from now on.
    void changerEnglobante(const EntreeSemantique* ancienne, EntreeSemantique& nouvelle);

    PtrElement m_element;
    Noeud* m_parent = nullptr;
    ProprietaireConstruction* m_proprietaire = nullptr;
    int m_profondeur = 0;
    bool m_monte = false;
    bool m_sale = true;
    std::unordered_set<NoeudHerite*> m_dependances;
    EntreeSemantique* m_semantique = nullptr;
    std::unique_ptr<EntreeSemantique> m_entreeSemantique;
};

// Nodes with exactly one child built from something (a build function, a state).
class NoeudComposant : public Noeud {
public:
    using Noeud::Noeud;
    void visiterEnfants(const std::function<void(Noeud&)>& f) const override;
    Noeud* enfant() const { return m_enfant.get(); }
    void definirEmplacement(int e) override;

protected:
    void surMonte() override;
    void surDemonte() override;
    void construire() override;
    virtual PtrElement produire() = 0;

    std::unique_ptr<Noeud> m_enfant;
};

} // namespace moteur
