#include "noyau/travailleur_sqlite.h"

#include <QObject>

#include <mutex>
#include <unordered_set>

namespace sqlite {
namespace {

// The waits whose resumption is posted and not yet delivered. When the process ends with some still
// posted (their event is dropped with the event loop), their coroutines stay reachable here instead
// of being lost: they belong to whoever holds their task, not to the event.
std::mutex g_mutexReprises;
std::unordered_set<void*>& reprises() {
    static auto* ensemble = new std::unordered_set<void*>;
    return *ensemble;
}

} // namespace

Travailleur::Travailleur(std::string chemin, Connexion::Preparation preparer)
    : m_connexion(std::move(chemin), std::move(preparer)), m_retour(new QObject) {
    m_fil = std::thread([this] { boucle(); });
}

Travailleur::~Travailleur() {
    {
        std::lock_guard verrou(m_mutex);
        m_arret = true;
    }
    m_condition.notify_one();
    m_fil.join();
    // After the resumptions that the last jobs posted to it: they are delivered first.
    m_retour->deleteLater();
}

void Travailleur::poster(std::function<void(Connexion&)> travail) {
    {
        std::lock_guard verrou(m_mutex);
        m_file.push_back(std::move(travail));
    }
    m_condition.notify_one();
}

void Travailleur::posterPuisReprendre(std::function<void(Connexion&)> travail, std::coroutine_handle<> suite) {
    {
        std::lock_guard verrou(g_mutexReprises);
        reprises().insert(suite.address());
    }
    poster([retour = m_retour, travail = std::move(travail), suite](Connexion& cx) {
        travail(cx);
        QMetaObject::invokeMethod(
            retour,
            [suite] {
                {
                    std::lock_guard verrou(g_mutexReprises);
                    reprises().erase(suite.address());
                }
                suite.resume();
            },
            Qt::QueuedConnection);
    });
}

void Travailleur::boucle() {
    for (;;) {
        std::function<void(Connexion&)> travail;
        {
            std::unique_lock verrou(m_mutex);
            m_condition.wait(verrou, [&] { return m_arret || !m_file.empty(); });
            if (m_file.empty()) return; // stopping, and every posted job has run
            travail = std::move(m_file.front());
            m_file.pop_front();
        }
        travail(m_connexion);
    }
}

} // namespace sqlite
