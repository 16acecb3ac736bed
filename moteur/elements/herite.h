// Inherited data: an element whose value every descendant can read; those that read it with
// `dependreDe` are rebuilt when a new element says it changed (`doitNotifier`).
#pragma once

#include "moteur/elements/noeud.h"

namespace moteur {

class ElementHerite : public Element {
public:
    ElementHerite(PtrElement enfant, Cle cle = {}) : Element(std::move(cle)), enfant(std::move(enfant)) {}
    virtual bool doitNotifier(const ElementHerite& ancien) const = 0;
    std::unique_ptr<Noeud> creerNoeud() const override;
    PtrElement enfant;
};

class NoeudHerite : public NoeudComposant {
public:
    using NoeudComposant::NoeudComposant;
    void mettreAJour(PtrElement nouveau) override;

protected:
    void surMonte() override;
    PtrElement produire() override;

private:
    friend class Noeud;
    std::unordered_set<Noeud*> m_dependants;
};

} // namespace moteur
