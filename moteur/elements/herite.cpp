/*
 * Mounts inherited data. Each NoeudHerite records itself under its element's type in a copy of the
 * inherited map. On update it marks its dependants dirty when the new element says so, then
 * rebuilds.
 */
#include "moteur/elements/herite.h"

#include <typeindex>

namespace moteur {

std::unique_ptr<Noeud> ElementHerite::creerNoeud() const {
    return std::make_unique<NoeudHerite>(shared_from_this());
}

void NoeudHerite::surMonte() {
    // A copy rather than an edit: the parent's map stays shared, unchanged, by that parent's other
    // descendants.
    auto herites = std::make_shared<Herites>(m_herites ? *m_herites : Herites{});
    (*herites)[std::type_index(typeid(element()))] = this;
    m_herites = std::move(herites);
    NoeudComposant::surMonte();
}

void NoeudHerite::mettreAJour(PtrElement nouveau) {
    PtrElement ancien = elementPartage();
    Noeud::mettreAJour(std::move(nouveau));
    const auto& e = static_cast<const ElementHerite&>(element());
    if (e.doitNotifier(static_cast<const ElementHerite&>(*ancien)))
        for (Noeud* d : m_dependants)
            d->marquerSale();
    reconstruire();
}

PtrElement NoeudHerite::produire() {
    return static_cast<const ElementHerite&>(element()).enfant;
}

} // namespace moteur
