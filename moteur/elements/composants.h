// Elements built from other elements: stateless (a build function of the element alone) and stateful
// (a `State` that lives as long as the node: initialised once, told of each new element, disposed
// when the node goes; its timers and guards end with it).
#pragma once

#include "moteur/elements/noeud.h"
#include "moteur/execution/garde.h"
#include "moteur/execution/horloge.h"

#include <functional>
#include <memory>
#include <vector>

namespace moteur {

class Minuterie;

class ElementSansEtat : public Element {
public:
    using Element::Element;
    std::unique_ptr<Noeud> creerNoeud() const override;
    virtual PtrElement construire(Contexte& ctx) const = 0;
};

class NoeudAvecEtat;

class State {
public:
    State();
    virtual ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void initialiser() {}
    virtual void elementMisAJour(const Element& ancien) {}
    virtual void liberer() {}
    virtual PtrElement construire(Contexte& ctx) = 0;

    // Runs `f` (if any) and rebuilds this state's node at the next frame. Ignored once disposed.
    void modifier(const std::function<void()>& f = {});
    bool monte() const { return m_noeud != nullptr; }
    // For code that resumes later (after co_await, in a callback): alive while the state is mounted.
    Garde garde() const { return m_vie.garde(); }
    Contexte& contexte() const;

    // Timers owned by the state: they never fire after it is disposed.
    void apres(Duree delai, std::function<void()> f);
    void chaque(Duree periode, std::function<void()> f);
    // Runs `f` once after the next frame, unless the state is disposed by then.
    void apresImage(std::function<void()> f);

protected:
    const Element& elementBase() const;

private:
    friend class NoeudAvecEtat;
    NoeudAvecEtat* m_noeud = nullptr;
    Vie m_vie;
    std::vector<std::unique_ptr<Minuterie>> m_minuteries;
};

template <class E> class StateDe : public State {
protected:
    const E& element() const { return static_cast<const E&>(elementBase()); }
};

class ElementAvecEtat : public Element {
public:
    using Element::Element;
    std::unique_ptr<Noeud> creerNoeud() const override;
    virtual std::unique_ptr<State> creerEtat() const = 0;
};

class NoeudSansEtat : public NoeudComposant {
public:
    using NoeudComposant::NoeudComposant;
    void mettreAJour(PtrElement nouveau) override;

protected:
    PtrElement produire() override;
};

class NoeudAvecEtat : public NoeudComposant {
public:
    NoeudAvecEtat(PtrElement e);
    ~NoeudAvecEtat() override;
    void mettreAJour(PtrElement nouveau) override;
    State& etat() const { return *m_etat; }

protected:
    void surMonte() override;
    void surDemonte() override;
    PtrElement produire() override;

private:
    std::unique_ptr<State> m_etat;
};

} // namespace moteur
