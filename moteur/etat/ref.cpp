/*
 * Implements Ref's liveness checks. A Ref is live while its weakly held node exists, is not
 * disposed and still has the generation captured when the Ref was made. Calls that need the node
 * go through `noeudVivant`, which throws otherwise.
 */
#include "moteur/etat/ref.h"

#include "moteur/etat/conteneur.h"

namespace moteur {

bool Ref::vivant() const {
    auto n = m_noeud.lock();
    return n && !n->libere() && n->generation() == m_generation;
}

std::shared_ptr<detail::NoeudBase> Ref::noeudVivant() const {
    auto n = m_noeud.lock();
    // A node with no container also counts as unusable here, though `vivant()` ignores that case.
    if (!n || n->libere() || n->generation() != m_generation || !n->conteneur())
        throw ErreurEtat("Ref utilisé après la fin de sa construction");
    return n;
}

void Ref::invaliderSoi() const {
    if (vivant()) m_noeud.lock()->invalider();
}

void Ref::surDisposition(std::function<void()> rappel) const {
    noeudVivant()->ajouterSurDisposition(std::move(rappel));
}

void Ref::planifier(std::function<void()> tache) const {
    auto soi = noeudVivant();
    std::weak_ptr<detail::NoeudBase> faible = soi;
    const std::uint64_t generation = m_generation;
    // The generation is checked again when the task runs, so a rebuild or disposal in between
    // drops it silently.
    soi->conteneur()->planifier([faible, generation, tache = std::move(tache)] {
        auto n = faible.lock();
        if (!n || n->libere() || n->generation() != generation) return;
        tache();
    });
}

void Ref::lancer(QCoro::Task<> tache) const {
    noeudVivant()->conteneur()->lancer(std::move(tache));
}

Conteneur& Ref::conteneur() const {
    return *noeudVivant()->conteneur();
}

} // namespace moteur
