/*
 * Implements the lifecycle shared by every node: a lazy build, invalidation, two-phase disposal
 * and work deferred through the container's `planifier` queue. Every build start, failed build,
 * invalidation and disposal bumps the generation, so async results and stream emissions that
 * belong to an earlier build can tell they are stale. The listener count decides two things:
 * whether an invalidated node rebuilds after the current step, and whether an auto-dispose node is
 * removed from the container.
 */
#include "moteur/etat/noeud.h"

#include "moteur/etat/conteneur.h"

namespace moteur::detail {

// The dirty flag is cleared before `construire`. If the build throws, its disposal callbacks and
// subscriptions are ended, the generation moves on so the build's async leftovers are ignored, and
// the node is marked dirty so the next read retries. The sequence number is taken only once, after
// the first build that succeeds.
void NoeudBase::assurerConstruit() {
    if (m_libere) throw ErreurEtat("fournisseur libéré");
    if (!m_sale) return;
    if (m_enConstruction) throw ErreurEtat("dépendance circulaire entre fournisseurs");
    auto garde = shared_from_this();
    m_enConstruction = true;
    ++m_generation;
    m_sale = false;
    try {
        construire(Ref(weak_from_this(), m_generation));
    } catch (...) {
        m_enConstruction = false;
        terminerConstruction();
        ++m_generation;
        m_sale = true;
        throw;
    }
    m_enConstruction = false;
    if (m_sequence == 0 && m_conteneur) m_sequence = m_conteneur->prochaineSequence();
}

// If nobody listens, nothing is rebuilt now; the next read rebuilds lazily. A node that is already
// disposed ignores the call.
void NoeudBase::invalider() {
    if (m_libere) return;
    terminerConstruction();
    ++m_generation;
    m_sale = true;
    if (m_nombreEcouteurs > 0) planifierReconstruction();
}

// `garde` keeps the node alive while `avantLiberation` runs listeners' end callbacks, which may
// release the last owner.
void NoeudBase::liberer() {
    if (m_libere) return;
    auto garde = shared_from_this();
    terminerConstruction();
    ++m_generation;
    m_libere = true;
    avantLiberation();
    m_conteneur = nullptr;
}

void NoeudBase::ajouterSurDisposition(std::function<void()> rappel) {
    if (m_libere) throw ErreurEtat("fournisseur libéré");
    m_surDisposition.push_back(std::move(rappel));
}

void NoeudBase::garderAbonnement(Abonnement abonnement) {
    if (m_libere) return; // the subscription ends here, with the argument
    m_abonnements.push_back(std::move(abonnement));
}

std::shared_ptr<int> NoeudBase::compteurConstructions() const {
    return m_conteneur ? m_conteneur->compteurConstructions() : std::make_shared<int>(0);
}

void NoeudBase::signalerErreur(std::exception_ptr erreur) const {
    if (m_conteneur) m_conteneur->signalerErreur(erreur);
}

// The count never goes below zero. Only auto-dispose nodes get checked when it reaches zero.
void NoeudBase::ecouteurRetire() {
    if (m_nombreEcouteurs > 0) --m_nombreEcouteurs;
    if (m_nombreEcouteurs == 0 && m_autoDisposition) planifierVerification();
}

void NoeudBase::planifierVerification() {
    if (m_verificationPlanifiee || m_libere || !m_conteneur) return;
    m_verificationPlanifiee = true;
    // Checked one step later than the rebuilds scheduled meanwhile, so that a dependent rebuilt in
    // this step watches it again before it is judged unwatched.
    std::weak_ptr<NoeudBase> faible = weak_from_this();
    m_conteneur->planifier([faible] {
        auto n = faible.lock();
        if (!n || n->m_libere || !n->m_conteneur) return;
        n->m_conteneur->planifier([faible] {
            auto n = faible.lock();
            if (!n) return;
            n->m_verificationPlanifiee = false;
            if (!n->m_libere && n->m_nombreEcouteurs == 0 && n->m_conteneur) n->m_conteneur->retirer(*n);
        });
    });
}

// At most one rebuild is queued at a time. When it runs, it rebuilds only if the node is still
// dirty, still listened to and not disposed.
void NoeudBase::planifierReconstruction() {
    if (m_reconstructionPlanifiee || m_libere || !m_conteneur) return;
    m_reconstructionPlanifiee = true;
    std::weak_ptr<NoeudBase> faible = weak_from_this();
    m_conteneur->planifier([faible] {
        auto n = faible.lock();
        if (!n) return;
        n->m_reconstructionPlanifiee = false;
        if (!n->m_libere && n->m_sale && n->m_nombreEcouteurs > 0) n->assurerConstruit();
    });
}

// The lists are swapped out first, so callbacks registered while they run belong to the next
// build. An exception from one callback goes to the error handler and the remaining callbacks
// still run.
void NoeudBase::terminerConstruction() {
    auto rappels = std::exchange(m_surDisposition, {});
    for (auto& rappel : rappels) {
        try {
            rappel();
        } catch (...) {
            signalerErreur(std::current_exception());
        }
    }
    auto abonnements = std::exchange(m_abonnements, {});
    abonnements.clear();
}

} // namespace moteur::detail
