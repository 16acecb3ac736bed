/*
 * Implements both schedulers: the Qt one posts each task as a queued call on its own context
 * object; the manual one keeps tasks in a deque until `vider`.
 */
#include "moteur/etat/ordonnanceur.h"

#include <QMetaObject>

#include <utility>

namespace moteur {

void OrdonnanceurQt::planifier(std::function<void()> tache) {
    QMetaObject::invokeMethod(&m_contexte, std::move(tache), Qt::QueuedConnection);
}

void OrdonnanceurManuel::planifier(std::function<void()> tache) {
    m_file.push_back(std::move(tache));
}

std::size_t OrdonnanceurManuel::vider() {
    std::size_t n = 0;
    // Tasks that a running task queues join this same deque, so they run in this call and are
    // counted in `n`.
    while (!m_file.empty()) {
        auto tache = std::move(m_file.front());
        m_file.pop_front();
        tache();
        ++n;
    }
    return n;
}

} // namespace moteur
