// An element: the immutable description of what to show, rebuilt by screens at will and shared
// (shared_ptr). Mounting an element makes a node; a node keeps its element's successor when both
// are of the same type with the same key.
#pragma once

#include "moteur/base/cle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class Noeud;
class Element;
struct InfosSemantiques;
using PtrElement = std::shared_ptr<const Element>;
using Enfants = std::vector<PtrElement>;
// What a build function receives: the node being built (for inherited data and its state).
using Contexte = Noeud;

class Element : public std::enable_shared_from_this<Element> {
public:
    explicit Element(Cle cle = {}) : m_cle(std::move(cle)) {}
    virtual ~Element() = default;
    const Cle& cle() const { return m_cle; }
    virtual std::unique_ptr<Noeud> creerNoeud() const = 0;
    // The text this element shows, for finding it in tests and for accessibility; none by default.
    virtual std::optional<std::string> texteAffiche() const { return std::nullopt; }
    // The semantics this element gives its node by itself (fills `s` and answers true); none by
    // default. Asked when the node mounts, updates and rebuilds, only while a semantics tree is kept.
    virtual bool remplirSemantique(const Noeud& n, InfosSemantiques& s) const { return false; }
    static bool peutMettreAJour(const Element& ancien, const Element& nouveau);

private:
    Cle m_cle;
};

template <class E, class... A> std::shared_ptr<const E> cree(A&&... a) {
    return std::make_shared<const E>(std::forward<A>(a)...);
}

} // namespace moteur
