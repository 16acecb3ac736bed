/*
 * Mounts, updates and unmounts render nodes. On mount each node creates its render object and
 * fills it from its element; on every update it pushes the element's values into that object
 * again. Its render object is handed to its render ancestor at its slot, and its children's render
 * objects come to it through insererRenduEnfant and retirerRenduEnfant. The one-child node sets or
 * clears a single child. The list node reconciles old child nodes against new elements, first by
 * key and then in order. While it does so, m_enMiseAJour mutes per-slot insertions, and one
 * synchroniser call at the end sets the whole list. Parent-data nodes between a render node and
 * its render ancestor write into its render object.
 */
#include "moteur/elements/noeud_rendu.h"

#include "moteur/elements/donnees_parent.h"
#include "moteur/elements/semantique.h"
#include "moteur/rendu/enfants.h"

#include <cassert>
#include <unordered_map>

namespace moteur {

std::unique_ptr<Noeud> ElementRenduFeuille::creerNoeud() const {
    return std::make_unique<NoeudRendu>(shared_from_this());
}
std::unique_ptr<Noeud> ElementRenduEnfant::creerNoeud() const {
    return std::make_unique<NoeudRenduEnfant>(shared_from_this());
}
std::unique_ptr<Noeud> ElementRenduEnfants::creerNoeud() const {
    return std::make_unique<NoeudRenduEnfants>(shared_from_this());
}

NoeudRendu::~NoeudRendu() = default;

// The object is filled before it is inserted into the render ancestor. Parent data is applied once
// m_rendu exists. Children mount last, so this node's render object is already there for theirs to
// attach to.
void NoeudRendu::surMonte() {
    const auto& e = static_cast<const ElementRendu&>(element());
    m_rendu = e.creerRendu();
    e.mettreAJourRendu(*m_rendu);
    if (m_ancetreRendu) m_ancetreRendu->insererRenduEnfant(m_rendu.get(), m_emplacement);
    appliquerDonneesParent();
    monterEnfants();
}

// The render object leaves the live tree first, with its whole subtree: one damage rectangle (its
// painted bounds hold its descendants'), one detach. The children then take their render objects
// out of a detached tree, which marks nothing in the pipeline.
void NoeudRendu::surDemonte() {
    if (m_ancetreRendu) m_ancetreRendu->retirerRenduEnfant(m_rendu.get(), m_emplacement);
    demonterEnfants();
}

// The base update swaps the element first, so element() below is already the new one, both for the
// render object's setters and for reconciling the children.
void NoeudRendu::mettreAJour(PtrElement nouveau) {
    Noeud::mettreAJour(std::move(nouveau));
    static_cast<const ElementRendu&>(element()).mettreAJourRendu(*m_rendu);
    mettreAJourEnfants();
}

// Only the stored slot changes; the render object is not reinserted in its render ancestor here.
void NoeudRendu::definirEmplacement(int e) {
    if (e == m_emplacement) return;
    m_emplacement = e;
}

// Walks from the parent up to the render ancestor, excluding the ancestor itself. Every
// parent-data node met on the way writes into this render object. When the parent is the render
// ancestor, nothing is applied.
void NoeudRendu::appliquerDonneesParent() {
    for (Noeud* n = parent(); n && n != m_ancetreRendu; n = n->parent())
        if (auto* d = dynamic_cast<NoeudDonneesParent*>(n)) d->appliquerA(*m_rendu);
}

// ---- One child

void NoeudRenduEnfant::visiterEnfants(const std::function<void(Noeud&)>& f) const {
    if (m_enfant) f(*m_enfant);
}

PtrElement NoeudRenduEnfant::elementEnfant() const {
    return static_cast<const ElementRenduEnfant&>(element()).enfant;
}

// The slot is ignored: with one child, the arriving render object simply replaces the current one.
void NoeudRenduEnfant::insererRenduEnfant(RenduBoite* r, int) {
    static_cast<RenduBoiteEnfant&>(*m_rendu).definirEnfant(r);
}

// Clears only if `r` is still the current child, so removing an object that has already been
// replaced keeps its successor.
void NoeudRenduEnfant::retirerRenduEnfant(RenduBoite* r, int) {
    auto& moi = static_cast<RenduBoiteEnfant&>(*m_rendu);
    if (moi.enfant() == r) moi.definirEnfant(nullptr);
}

void NoeudRenduEnfant::monterEnfants() {
    // No old node is passed, slot 0.
    m_enfant = mettreAJourEnfant(nullptr, elementEnfant(), 0);
}

void NoeudRenduEnfant::demonterEnfants() {
    if (m_enfant) m_enfant->demonter();
    m_enfant.reset();
}

void NoeudRenduEnfant::mettreAJourEnfants() {
    m_enfant = mettreAJourEnfant(std::move(m_enfant), elementEnfant(), 0);
}

// ---- A list of children

void NoeudRenduEnfants::visiterEnfants(const std::function<void(Noeud&)>& f) const {
    for (auto& e : m_enfants)
        if (e) f(*e);
}

// Rebuilds the render child list from scratch in node order. It skips empty slots and children
// with no rendering descendant. For example, with three children where the second renders nothing,
// the list has two entries.
void NoeudRenduEnfants::synchroniser() {
    std::vector<RenduBoite*> rendus;
    rendus.reserve(m_enfants.size());
    for (auto& e : m_enfants)
        if (e)
            if (RenduBoite* r = e->renduDescendant()) rendus.push_back(r);
    static_cast<RenduBoiteEnfants&>(*m_rendu).definirEnfants(rendus);
}

void NoeudRenduEnfants::insererRenduEnfant(RenduBoite* r, int emplacement) {
    // While the list is being mounted or rebuilt, slots are still filling. One synchroniser call
    // at the end sets the full list instead.
    if (m_enMiseAJour) return; // synchronised once the list is rebuilt
    // A descendant component replaced its subtree: its slot's render object is `r`.
    std::vector<RenduBoite*> rendus;
    // Rebuilds the list with `r` at its slot and every other slot's descendant render object. For
    // example, slot 1 among three gives [object of child 0, r, object of child 2], with nulls
    // skipped.
    for (size_t i = 0; i < m_enfants.size(); ++i) {
        RenduBoite* x =
            int(i) == emplacement ? r : (m_enfants[i] ? m_enfants[i]->renduDescendant() : nullptr);
        if (x) rendus.push_back(x);
    }
    static_cast<RenduBoiteEnfants&>(*m_rendu).definirEnfants(rendus);
}

void NoeudRenduEnfants::retirerRenduEnfant(RenduBoite* r, int) {
    // Removal goes by identity; the slot is unused.
    static_cast<RenduBoiteEnfants&>(*m_rendu).retirerEnfant(r);
}

void NoeudRenduEnfants::monterEnfants() {
    const auto& liste = static_cast<const ElementRenduEnfants&>(element()).enfants;
    // Insertions coming from the children mounted in this loop are dropped, and synchroniser runs
    // once afterwards.
    m_enMiseAJour = true;
    m_enfants.reserve(liste.size());
    for (size_t i = 0; i < liste.size(); ++i)
        m_enfants.push_back(mettreAJourEnfant(nullptr, liste[i], int(i)));
    m_enMiseAJour = false;
    synchroniser();
}

void NoeudRenduEnfants::demonterEnfants() {
    for (auto& e : m_enfants)
        if (e) e->demonter();
    // Children are unmounted before their owning pointers are released.
    m_enfants.clear();
}

// Keyed children are matched by key (and type); the others in order, while their types match.
void NoeudRenduEnfants::mettreAJourEnfants() {
    const auto& liste = static_cast<const ElementRenduEnfants&>(element()).enfants;
    m_enMiseAJour = true;
    // Old nodes are moved out. Any still left in `anciens` after matching are unmounted below.
    std::vector<std::unique_ptr<Noeud>> anciens = std::move(m_enfants);
    m_enfants.clear();
    // Maps each key to its old index, for non-null keyed old nodes. With duplicate keys, emplace
    // keeps the first one.
    std::unordered_map<Cle, size_t, HachageCle> parCle;
    for (size_t i = 0; i < anciens.size(); ++i)
        if (anciens[i] && !anciens[i]->element().cle().vide()) parCle.emplace(anciens[i]->element().cle(), i);
    size_t curseur = 0;
    // Returns the next non-null, unkeyed old node at or after the cursor. The cursor moves past it
    // only on a match, so an old node whose type does not fit stays offered to the next unkeyed
    // element.
    auto prochainSansCle = [&]() -> std::unique_ptr<Noeud>* {
        while (curseur < anciens.size() && (!anciens[curseur] || !anciens[curseur]->element().cle().vide()))
            ++curseur;
        return curseur < anciens.size() ? &anciens[curseur] : nullptr;
    };
    std::vector<std::unique_ptr<Noeud>> nouveaux;
    nouveaux.reserve(liste.size());
    bool deplace = false;
    for (size_t i = 0; i < liste.size(); ++i) {
        const PtrElement& e = liste[i];
        std::unique_ptr<Noeud> ancien;
        // A keyed element reuses only the old node with the same key, and only if it can be
        // updated. For example, old [A(k1), B(k2)] and new [B(k2), A(k1)] reuse both and set
        // `deplace`. Reordered unkeyed children never set it.
        if (e && !e->cle().vide()) {
            if (auto it = parCle.find(e->cle());
                it != parCle.end() && anciens[it->second] &&
                Element::peutMettreAJour(anciens[it->second]->element(), *e)) {
                ancien = std::move(anciens[it->second]);
                deplace |= it->second != i;
                parCle.erase(it);
            }
        } else if (auto* p = prochainSansCle()) {
            if (e && Element::peutMettreAJour((*p)->element(), *e)) {
                ancien = std::move(*p);
                ++curseur;
            }
        }
        // An element with no match goes in with no old node.
        nouveaux.push_back(mettreAJourEnfant(std::move(ancien), e, int(i)));
    }
    // What is left over: keyed nodes whose key is gone or whose type changed, and unkeyed nodes
    // beyond the matched ones.
    for (auto& a : anciens)
        if (a) a->demonter();
    m_enfants = std::move(nouveaux);
    m_enMiseAJour = false;
    // One full sync after reconciliation replaces the dropped per-slot insertions.
    synchroniser();
    // Semantics in tree order: the entry above lists its children again.
    if (deplace && semantiqueEnglobante()) semantiqueEnglobante()->marquerEnfantsSales();
}

// ---- Parent data

std::unique_ptr<Noeud> ElementDonneesParent::creerNoeud() const {
    return std::make_unique<NoeudDonneesParent>(shared_from_this());
}

// The child is the element's `enfant`, as it stands.
PtrElement NoeudDonneesParent::produire() {
    return static_cast<const ElementDonneesParent&>(element()).enfant;
}

// appliquer reports whether the parent data changed. Only then is layout marked, and only on a
// render parent that exists.
void NoeudDonneesParent::appliquerA(RenduBoite& r) const {
    if (static_cast<const ElementDonneesParent&>(element()).appliquer(r.donneesParent()) && r.parent())
        r.parent()->marquerMiseEnPage();
}

// After the update the node rebuilds its child, then writes the new parent data into the already
// mounted render object. Without this, a changed Positionne would not reach it.
void NoeudDonneesParent::mettreAJour(PtrElement nouveau) {
    Noeud::mettreAJour(std::move(nouveau));
    reconstruire();
    if (RenduBoite* r = renduDescendant()) appliquerA(*r);
}

} // namespace moteur
