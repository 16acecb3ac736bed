/*
 * Makes the nodes for stateless and stateful elements. A stateless node builds from its element
 * alone and rebuilds on every new element. A stateful node creates its `State` once, in its
 * constructor, and drives it in a fixed order: linked and initialised on mount, told of each new
 * element before rebuilding, and on unmount stripped of timers and guards, disposed, then
 * unlinked.
 */
#include "moteur/elements/composants.h"

#include "moteur/elements/construction.h"
#include "moteur/execution/erreurs.h"
#include "moteur/execution/minuterie.h"

#include <cassert>

namespace moteur {

std::unique_ptr<Noeud> ElementSansEtat::creerNoeud() const {
    return std::make_unique<NoeudSansEtat>(shared_from_this());
}
std::unique_ptr<Noeud> ElementAvecEtat::creerNoeud() const {
    return std::make_unique<NoeudAvecEtat>(shared_from_this());
}

void NoeudSansEtat::mettreAJour(PtrElement nouveau) {
    Noeud::mettreAJour(std::move(nouveau));
    reconstruire();
}

PtrElement NoeudSansEtat::produire() {
    return static_cast<const ElementSansEtat&>(element()).construire(*this);
}

State::State() = default;
State::~State() = default;

void State::modifier(const std::function<void()>& f) {
    // A disposed state skips `f` as well as the rebuild.
    if (!m_noeud) return;
    if (f) f();
    m_noeud->marquerSale();
}

Contexte& State::contexte() const {
    assert(m_noeud && "état démonté");
    return *m_noeud;
}

const Element& State::elementBase() const {
    assert(m_noeud && "état démonté");
    return m_noeud->element();
}

void State::apres(Duree delai, std::function<void()> f) {
    if (!m_noeud) return;
    // A timer that has fired leaves the state (the list does not grow with every call).
    std::erase_if(m_minuteries, [](const std::unique_ptr<Minuterie>& m) { return !m->active(); });
    m_minuteries.push_back(std::make_unique<Minuterie>(delai, garde().envelopper(std::move(f))));
}

void State::chaque(Duree periode, std::function<void()> f) {
    if (!m_noeud) return;
    m_minuteries.push_back(std::make_unique<Minuterie>(periode, garde().envelopper(std::move(f)), true));
}

void State::apresImage(std::function<void()> f) {
    if (!m_noeud || !m_noeud->proprietaire() || !m_noeud->proprietaire()->apresImage) return;
    m_noeud->proprietaire()->apresImage(garde().envelopper(std::move(f)));
}

NoeudAvecEtat::NoeudAvecEtat(PtrElement e) : NoeudComposant(std::move(e)) {
    m_etat = static_cast<const ElementAvecEtat&>(element()).creerEtat();
}

NoeudAvecEtat::~NoeudAvecEtat() = default;

void NoeudAvecEtat::surMonte() {
    // Linked before `initialiser`, so that `contexte()`, `modifier` and the timers already work
    // inside it.
    m_etat->m_noeud = this;
    executerProtege([&] { m_etat->initialiser(); });
    NoeudComposant::surMonte();
}

void NoeudAvecEtat::surDemonte() {
    NoeudComposant::surDemonte();
    // Timers and guards end before `liberer`, so no guarded callback runs during or after
    // disposal.
    m_etat->m_minuteries.clear();
    m_etat->m_vie.finir();
    executerProtege([&] { m_etat->liberer(); });
    // Unlinked last, so `liberer` can still reach `contexte()`.
    m_etat->m_noeud = nullptr;
}

void NoeudAvecEtat::mettreAJour(PtrElement nouveau) {
    // Holds the old element alive, since `Noeud::mettreAJour` replaces it before `elementMisAJour`
    // reads it.
    PtrElement ancien = elementPartage();
    Noeud::mettreAJour(std::move(nouveau));
    executerProtege([&] { m_etat->elementMisAJour(*ancien); });
    reconstruire();
}

PtrElement NoeudAvecEtat::produire() {
    return m_etat->construire(*this);
}

} // namespace moteur
