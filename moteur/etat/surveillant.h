// What a mounted UI node uses to watch providers from its build: each `surveiller` reads a value
// and subscribes to it; the first change after a build calls `surChangement` (mark the node to
// rebuild). The next build starts with `commencer`, which drops the previous subscriptions.
#pragma once

#include "moteur/etat/conteneur.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace moteur {

class Surveillant {
public:
    Surveillant(Conteneur& conteneur, std::function<void()> surChangement)
        : m_conteneur(conteneur), m_surChangement(std::move(surChangement)) {}
    Surveillant(const Surveillant&) = delete;
    Surveillant& operator=(const Surveillant&) = delete;

    // Start of a build. Auto-dispose providers watched again during this build are kept.
    void commencer() {
        m_abonnements.clear();
        m_signale = std::make_shared<bool>(false);
    }
    template <class P> const auto& surveiller(const P& p) {
        std::weak_ptr<bool> signale = m_signale;
        m_abonnements.push_back(m_conteneur.ecouter(p, [this, signale] {
            auto s = signale.lock();
            if (!s || *s) return;
            *s = true; // once per build, however many providers change
            m_surChangement();
        }));
        return m_conteneur.lire(p);
    }
    // The node is unmounted: no more calls.
    void arreter() { m_abonnements.clear(); }

private:
    Conteneur& m_conteneur;
    std::function<void()> m_surChangement;
    std::shared_ptr<bool> m_signale = std::make_shared<bool>(false);
    std::vector<Abonnement> m_abonnements;
};

} // namespace moteur
