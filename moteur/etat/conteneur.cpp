/*
 * Handles the container's scheduling, error routing and disposal. planifier and lancer wrap work
 * so that it is skipped, or its error reported elsewhere, once the container is gone. Errors go to
 * the installed handler, or else to the engine's hook. liberer tears down every live node in a
 * fixed order, and the Garde taken from m_vie tells deferred work whether the container is still
 * alive.
 */
#include "moteur/etat/conteneur.h"

#include "moteur/execution/erreurs.h"

#include <algorithm>
#include <vector>

namespace moteur {

namespace {

// Without a handler of its own, the container hands errors to the engine's hook, like every other
// boundary of the engine.
void journaliser(std::exception_ptr erreur) {
    moteur::signalerErreur(erreur);
}

QCoro::Task<> suivreTache(QCoro::Task<> tache, Garde vie, const Conteneur* conteneur) {
    try {
        co_await std::move(tache);
    } catch (...) {
        // The guard is checked only after the task ends: if the container was disposed meanwhile,
        // the error goes to the engine's hook instead.
        if (vie) {
            conteneur->signalerErreur(std::current_exception());
        } else {
            journaliser(std::current_exception());
        }
    }
}

} // namespace

Conteneur::Conteneur()
    : m_ordonnanceurPropre(std::make_unique<OrdonnanceurQt>()), m_ordonnanceur(m_ordonnanceurPropre.get()) {}

Conteneur::Conteneur(Ordonnanceur& ordonnanceur) : m_ordonnanceur(&ordonnanceur) {}

Conteneur::~Conteneur() {
    liberer();
}

void Conteneur::planifier(std::function<void()> tache) {
    if (m_libere) return;
    const Garde vie = m_vie.garde();
    m_ordonnanceur->planifier([this, vie, tache = std::move(tache)] {
        // Checked when the task runs, since the container may be disposed between scheduling and
        // running.
        if (!vie || m_libere) return;
        try {
            tache();
        } catch (...) {
            signalerErreur(std::current_exception());
        }
    });
}

void Conteneur::lancer(QCoro::Task<> tache) {
    suivreTache(std::move(tache), m_vie.garde(), this);
}

void Conteneur::poserGestionnaireErreur(GestionnaireErreur gestionnaire) {
    m_gestionnaire = std::move(gestionnaire);
}

void Conteneur::signalerErreur(std::exception_ptr erreur) const {
    if (!m_gestionnaire) {
        journaliser(erreur);
        return;
    }
    // An exception thrown by the handler itself goes to the engine's hook, so none leaves this
    // call.
    try {
        m_gestionnaire(erreur);
    } catch (...) {
        journaliser(std::current_exception());
    }
}

void Conteneur::liberer() {
    // Repeated calls, including the destructor's after an explicit liberer, do nothing.
    if (m_libere) return;
    m_libere = true;
    std::vector<std::shared_ptr<detail::NoeudBase>> tous;
    for (const auto& [cle, n] : m_simples)
        if (n) tous.push_back(n);
    for (const auto& [cle, table] : m_familles)
        table->pourChaque([&](const auto& n) {
            if (n) tous.push_back(n);
        });
    // Newest first; a node whose first build never ended counts as the newest.
    std::sort(tous.begin(), tous.end(), [](const auto& a, const auto& b) {
        const auto sa = a->sequence() == 0 ? UINT64_MAX : a->sequence();
        const auto sb = b->sequence() == 0 ? UINT64_MAX : b->sequence();
        return sa > sb;
    });
    // Every node is released before any value is destroyed, so disposal callbacks can still see
    // other nodes' values.
    for (auto& n : tous)
        n->liberer();
    for (auto& n : tous)
        n->detruireValeur();
    m_simples.clear();
    m_familles.clear();
    // Ends the guards last, so any scheduled work or task resuming after this sees a dead
    // container.
    m_vie.finir();
}

void Conteneur::retirer(detail::NoeudBase& noeud) {
    // Keeps the node alive while detacher erases the map entry that may hold its last owner. The
    // exchange empties detacher, so a second call does not run it again.
    auto garde = noeud.shared_from_this();
    noeud.liberer();
    noeud.detruireValeur();
    if (auto detacher = std::exchange(noeud.detacher, {})) detacher();
}

std::shared_ptr<detail::NoeudBase> Conteneur::trouver(const void* cle) const {
    auto it = m_simples.find(cle);
    return it == m_simples.end() ? nullptr : it->second;
}

} // namespace moteur
