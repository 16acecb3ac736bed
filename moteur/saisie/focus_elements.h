// The elements that place focus nodes in the tree: `Focus` attaches a node (given, or its own)
// under the nearest one above, `FocusPortee` a scope; `FocusHerite` tells descendants where they are.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/herite.h"
#include "moteur/saisie/focus.h"

namespace moteur {

class FocusHerite : public ElementHerite {
public:
    FocusHerite(NoeudFocus* noeud, PtrElement enfant) : ElementHerite(std::move(enfant)), noeud(noeud) {}
    bool doitNotifier(const ElementHerite& ancien) const override {
        return static_cast<const FocusHerite&>(ancien).noeud != noeud;
    }
    // The focus node enclosing `ctx` (the view's root scope at worst; none outside a view).
    static NoeudFocus* de(Contexte& ctx);
    NoeudFocus* noeud;
};

class Focus : public ElementAvecEtat {
public:
    explicit Focus(PtrElement enfant, NoeudFocus* noeud = nullptr, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)), noeud(noeud) {}
    std::unique_ptr<State> creerEtat() const override;

    PtrElement enfant;
    NoeudFocus* noeud; // owned by the caller; none: the element makes its own
    bool autofocus = false;
    // Installed as the node's key handler while this element shows it.
    std::function<bool(const EvenementTouche&)> surTouche;
    // After each change of the focus on this node or in its subtree.
    std::function<void(bool aLeFocus)> surChangement;
};

// A scope. With `autofocus`, it remembers the node focused before it and takes the focus when shown;
// with `rendre`, it gives the focus back to that node when removed (a route pushed, then popped).
class FocusPortee : public ElementAvecEtat {
public:
    explicit FocusPortee(PtrElement enfant, PorteeFocus* noeud = nullptr, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)), noeud(noeud) {}
    std::unique_ptr<State> creerEtat() const override;

    PtrElement enfant;
    PorteeFocus* noeud; // owned by the caller; none: the element makes its own
    bool autofocus = false;
    bool rendre = true;
};

} // namespace moteur
