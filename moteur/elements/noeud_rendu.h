// Rendering elements: each makes a render object and pushes its values into it through the render
// object's setters (which mark layout or paint only on a real change). Leaf, one child or a list.
#pragma once

#include "moteur/elements/noeud.h"

namespace moteur {

class RenduBoite;

// creerRendu runs once on mount; mettreAJourRendu runs right after it and again on each update.
class ElementRendu : public Element {
public:
    using Element::Element;
    virtual std::unique_ptr<RenduBoite> creerRendu() const = 0;
    virtual void mettreAJourRendu(RenduBoite& r) const {}
};

class ElementRenduFeuille : public ElementRendu {
public:
    using ElementRendu::ElementRendu;
    std::unique_ptr<Noeud> creerNoeud() const override;
};

// `enfant` is read by the one-child render node each time it mounts or updates its child.
class ElementRenduEnfant : public ElementRendu {
public:
    explicit ElementRenduEnfant(PtrElement enfant = nullptr, Cle cle = {})
        : ElementRendu(std::move(cle)), enfant(std::move(enfant)) {}
    std::unique_ptr<Noeud> creerNoeud() const override;
    PtrElement enfant;
};

class ElementRenduEnfants : public ElementRendu {
public:
    explicit ElementRenduEnfants(Enfants enfants = {}, Cle cle = {})
        : ElementRendu(std::move(cle)), enfants(std::move(enfants)) {}
    std::unique_ptr<Noeud> creerNoeud() const override;
    Enfants enfants;
};

// Owns `m_rendu` and returns itself as the render node its children attach under.
class NoeudRendu : public Noeud {
public:
    using Noeud::Noeud;
    ~NoeudRendu() override;
    RenduBoite* rendu() const { return m_rendu.get(); }
    RenduBoite* renduDescendant() const override { return m_rendu.get(); }
    NoeudRendu* renduPourEnfants() override { return this; }
    void mettreAJour(PtrElement nouveau) override;
    void definirEmplacement(int e) override;

    // A child's render object arriving at or leaving `emplacement`.
    virtual void insererRenduEnfant(RenduBoite* r, int emplacement) {}
    // The default does nothing, which suits a leaf render object.
    virtual void retirerRenduEnfant(RenduBoite* r, int emplacement) {}

protected:
    void surMonte() override;
    void surDemonte() override;
    // Hooks called from surMonte, surDemonte and mettreAJour, after this node's own render object
    // is in place.
    virtual void monterEnfants() {}
    virtual void demonterEnfants() {}
    virtual void mettreAJourEnfants() {}

    // Created in surMonte. The subclasses cast it to the render type their element's creerRendu
    // makes.
    std::unique_ptr<RenduBoite> m_rendu;

private:
    // Writes the data of the parent-data nodes between this node and its render ancestor.
    void appliquerDonneesParent();
};

class NoeudRenduEnfant : public NoeudRendu {
public:
    using NoeudRendu::NoeudRendu;
    void visiterEnfants(const std::function<void(Noeud&)>& f) const override;
    void insererRenduEnfant(RenduBoite* r, int emplacement) override;
    void retirerRenduEnfant(RenduBoite* r, int emplacement) override;
    Noeud* enfant() const { return m_enfant.get(); }

protected:
    void monterEnfants() override;
    void demonterEnfants() override;
    void mettreAJourEnfants() override;
    // The child's element (layout builders produce it later, during layout).
    virtual PtrElement elementEnfant() const;
    // Null before mount and after unmount.
    std::unique_ptr<Noeud> m_enfant;
};

class NoeudRenduEnfants : public NoeudRendu {
public:
    using NoeudRendu::NoeudRendu;
    void visiterEnfants(const std::function<void(Noeud&)>& f) const override;
    void insererRenduEnfant(RenduBoite* r, int emplacement) override;
    void retirerRenduEnfant(RenduBoite* r, int emplacement) override;

protected:
    void monterEnfants() override;
    void demonterEnfants() override;
    void mettreAJourEnfants() override;

private:
    void synchroniser();
    // May hold null slots, which are skipped in visits, syncs and unmounts.
    std::vector<std::unique_ptr<Noeud>> m_enfants;
    // True while m_enfants is being rebuilt; insererRenduEnfant then does nothing.
    bool m_enMiseAJour = false;
};

} // namespace moteur
