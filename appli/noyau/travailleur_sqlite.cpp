#include "noyau/travailleur_sqlite.h"

namespace sqlite {

Travailleur::Travailleur(std::string chemin, Connexion::Preparation preparer)
    : m_connexion(std::move(chemin), std::move(preparer)) {
    m_fil = std::thread([this] { boucle(); });
}

Travailleur::~Travailleur() {
    {
        std::lock_guard verrou(m_mutex);
        m_arret = true;
    }
    m_condition.notify_one();
    m_fil.join();
}

void Travailleur::poster(std::function<void(Connexion&)> travail) {
    {
        std::lock_guard verrou(m_mutex);
        m_file.push_back(std::move(travail));
    }
    m_condition.notify_one();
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
