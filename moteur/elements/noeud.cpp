/*
 * Runs the node life cycle shared by every element kind. Mounting copies owner, depth, inherited
 * map, render ancestor and semantic entry from the parent. mettreAJourEnfant keeps, updates or
 * replaces a child, and dirty nodes queue on their owner to be rebuilt. NoeudComposant builds its
 * single child from produire and absorbs its failures.
 */
#include "moteur/elements/noeud.h"

#include "moteur/elements/construction.h"
#include "moteur/elements/herite.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/vide.h"
#include "moteur/execution/erreurs.h"
#include "moteur/rendu/rendu.h"

#include <cassert>
#include <typeinfo>

namespace moteur {

bool Element::peutMettreAJour(const Element& a, const Element& b) {
    // The dynamic type must match exactly, so a subclass element never updates a node of its base.
    return typeid(a) == typeid(b) && a.cle() == b.cle();
}

Noeud::Noeud(PtrElement e) : m_element(std::move(e)) {}

Noeud::~Noeud() {
    assert(!m_monte && "un nœud est démonté avant d’être détruit");
}

void Noeud::monter(Noeud* parent, int emplacement) {
    m_parent = parent;
    m_emplacement = emplacement;
    m_proprietaire = parent->m_proprietaire;
    m_profondeur = parent->m_profondeur + 1;
    m_herites = parent->m_herites;
    // Set before surMonte, because a component builds its children there and they read it to find
    // their render ancestor.
    m_ancetreRendu = parent->renduPourEnfants();
    m_monte = true;
    m_semantique = parent->m_semantique;
    if (m_semantique) attacherSemantique(m_semantique->arbre());
    surMonte();
}

void Noeud::monterRacine(ProprietaireConstruction* p) {
    m_proprietaire = p;
    m_herites = std::make_shared<Herites>();
    m_monte = true;
    if (p && p->arbreSemantique) {
        p->arbreSemantique->creerRacine(*this);
        m_semantique = p->arbreSemantique->racine();
    }
    surMonte();
}

void Noeud::mettreAJour(PtrElement nouveau) {
    assert(nouveau && Element::peutMettreAJour(*m_element, *nouveau));
    m_element = std::move(nouveau);
    if (m_entreeSemantique) rafraichirSemantique();
}

void Noeud::demonter() {
    if (!m_monte) return;
    surDemonte();
    for (NoeudHerite* h : m_dependances)
        h->m_dependants.erase(this);
    m_dependances.clear();
    // Taken off the dirty queue so the next rebuild pass does not reach it.
    if (m_proprietaire) m_proprietaire->oublier(this);
    // Only a root destroys the semantic tree's root; other nodes drop only their own entry.
    if (m_parent) {
        m_entreeSemantique.reset();
    } else if (m_semantique && m_proprietaire && m_proprietaire->arbreSemantique) {
        m_proprietaire->arbreSemantique->detruireRacine();
    }
    m_semantique = nullptr;
    m_monte = false;
}

bool Noeud::deplacerSous(Noeud* parent, int emplacement) {
    // Refuses when either node is unmounted, this is a root, or the owners or inherited maps
    // differ.
    if (!m_monte || !m_parent || !parent || !parent->m_monte || parent->m_proprietaire != m_proprietaire ||
        parent->m_herites != m_parent->m_herites)
        return false;
    // Under another entry of the same semantic tree (lists each announced under a title of its own),
    // the entries inside go along.
    EntreeSemantique* const ancienne = m_parent->m_semantique;
    EntreeSemantique* const nouvelle = parent->m_semantique;
    if (ancienne != nouvelle && (!ancienne || !nouvelle || &ancienne->arbre() != &nouvelle->arbre())) return false;
    // Refuses a move under itself or its own descendant, which would make a cycle.
    for (const Noeud* n = parent; n; n = n->m_parent)
        if (n == this) return false;
    m_parent = parent;
    m_emplacement = emplacement;
    // Depth follows the new parent so the owner's parents-first rebuild order stays right.
    redefinirProfondeur(parent->m_profondeur + 1);
    reancrer(m_ancetreRendu, parent->renduPourEnfants());
    // Both entries mark their children dirty: one lost the moved entries and the other gained
    // them.
    if (ancienne != nouvelle) {
        changerEnglobante(ancienne, *nouvelle);
        ancienne->marquerEnfantsSales();
        nouvelle->marquerEnfantsSales();
    }
    return true;
}

void Noeud::changerEnglobante(const EntreeSemantique* ancienne, EntreeSemantique& nouvelle) {
    if (m_entreeSemantique) {
        // Its own entry goes along; what lies below stays under it.
        if (m_entreeSemantique->parent() == ancienne) m_entreeSemantique->changerDeParent(nouvelle);
        return;
    }
    if (m_semantique != ancienne) return;
    m_semantique = &nouvelle;
    visiterEnfants([&](Noeud& e) { e.changerEnglobante(ancienne, nouvelle); });
}

void Noeud::redefinirProfondeur(int p) {
    // Stops where depth is unchanged. Under a depth-4 parent, this node gets 5 and its children 6.
    if (m_profondeur == p) return;
    m_profondeur = p;
    visiterEnfants([p](Noeud& e) { e.redefinirProfondeur(p + 1); });
}

// The nodes down to the first rendering ones attach their render objects to `nouveau` from now on.
void Noeud::reancrer(NoeudRendu* ancien, NoeudRendu* nouveau) {
    if (m_ancetreRendu != ancien) return;
    m_ancetreRendu = nouveau;
    // Descends only while a node hands its children the same render ancestor; a node with its own
    // stops the walk.
    if (renduPourEnfants() == nouveau) visiterEnfants([&](Noeud& e) { e.reancrer(ancien, nouveau); });
}

void Noeud::marquerSale() {
    // Each node is queued at most once until rebuilt.
    if (m_sale || !m_monte) return;
    m_sale = true;
    if (m_proprietaire) m_proprietaire->ajouterSale(this);
}

void Noeud::reconstruire() {
    if (!m_monte) return;
    // Cleared before construire, so a node dirtied again while building is queued anew.
    m_sale = false;
    ++m_nbConstructions;
    construire();
    if (m_entreeSemantique) rafraichirSemantique();
}

void Noeud::attacherSemantique(ArbreSemantique& arbre) {
    InfosSemantiques s;
    // No entry when the element gives no semantics; the node stays under its parent's entry.
    if (!m_element->remplirSemantique(*this, s)) return;
    m_entreeSemantique = std::make_unique<EntreeSemantique>(arbre, *this, m_semantique, std::move(s));
    m_semantique = m_entreeSemantique.get();
}

void Noeud::rafraichirSemantique() {
    InfosSemantiques s;
    m_element->remplirSemantique(*this, s);
    m_entreeSemantique->mettreAJour(std::move(s));
}

RenduBoite* Noeud::renduDescendant() const {
    RenduBoite* r = nullptr;
    visiterEnfants([&r](Noeud& e) {
        if (!r) r = e.renduDescendant();
    });
    return r;
}

RenduBoite* Noeud::renduEnglobant() const {
    if (RenduBoite* r = renduDescendant()) return r;
    return m_ancetreRendu ? m_ancetreRendu->rendu() : nullptr;
}

NoeudRendu* Noeud::renduPourEnfants() {
    return m_ancetreRendu;
}

// With abonner false the value is read without rebuilding on change; null when no ancestor has
// that type.
const Element* Noeud::dependre(std::type_index t, bool abonner) {
    if (!m_herites) return nullptr;
    auto it = m_herites->find(t);
    if (it == m_herites->end()) return nullptr;
    if (abonner) {
        m_dependances.insert(it->second);
        it->second->m_dependants.insert(this);
    }
    return &it->second->element();
}

std::unique_ptr<Noeud> Noeud::mettreAJourEnfant(std::unique_ptr<Noeud> enfant, PtrElement nouveau,
                                                int emplacement) {
    if (!nouveau) {
        if (enfant) enfant->demonter();
        return nullptr;
    }
    if (enfant) {
        // Same shared element: nothing to rebuild, only the slot may move.
        if (enfant->m_element == nouveau) {
            if (enfant->m_emplacement != emplacement) enfant->definirEmplacement(emplacement);
            return enfant;
        }
        // Same type and key: the node and its state are kept and the new element is passed down.
        if (Element::peutMettreAJour(*enfant->m_element, *nouveau)) {
            if (enfant->m_emplacement != emplacement) enfant->definirEmplacement(emplacement);
            enfant->mettreAJour(std::move(nouveau));
            return enfant;
        }
        // Otherwise the old subtree is unmounted before a new node mounts in its slot.
        enfant->demonter();
        enfant.reset();
    }
    auto n = nouveau->creerNoeud();
    n->monter(this, emplacement);
    return n;
}

// ---- Components

void NoeudComposant::visiterEnfants(const std::function<void(Noeud&)>& f) const {
    if (m_enfant) f(*m_enfant);
}

void NoeudComposant::definirEmplacement(int e) {
    m_emplacement = e;
    if (m_enfant) m_enfant->definirEmplacement(e);
}

void NoeudComposant::surMonte() {
    // A component builds its child at mount, not on the next frame.
    reconstruire();
}

void NoeudComposant::surDemonte() {
    if (m_enfant) m_enfant->demonter();
    m_enfant.reset();
}

void NoeudComposant::construire() {
    PtrElement e;
    try {
        e = produire();
    } catch (...) {
        // A failing build shows nothing in its place; the error goes to the hook.
        signalerErreur(std::current_exception());
        e = cree<Vide>();
    }
    m_enfant = mettreAJourEnfant(std::move(m_enfant), std::move(e), m_emplacement);
}

} // namespace moteur
