// Elements that set what the parent render object keeps on their child (flex factor, stack edges).
#pragma once

#include "moteur/elements/noeud.h"

namespace moteur {

struct DonneesParent;

class ElementDonneesParent : public Element {
public:
    ElementDonneesParent(PtrElement enfant, Cle cle = {})
        : Element(std::move(cle)), enfant(std::move(enfant)) {}
    std::unique_ptr<Noeud> creerNoeud() const override;
    // Writes its values; answers whether anything changed.
    virtual bool appliquer(DonneesParent& d) const = 0;
    PtrElement enfant;
};

class NoeudDonneesParent : public NoeudComposant {
public:
    using NoeudComposant::NoeudComposant;
    void mettreAJour(PtrElement nouveau) override;
    void appliquerA(RenduBoite& r) const;

protected:
    PtrElement produire() override;
};

} // namespace moteur
