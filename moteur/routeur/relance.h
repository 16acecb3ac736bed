// The router's refresh trigger: it notifies its listeners whenever one of the states it follows
// changes (the whole value, or only the part that a selection extracts).
#pragma once

#include "moteur/base/flux.h"
#include "moteur/etat/conteneur.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace moteur {

class Relance {
public:
    Relance() = default;
    Relance(const Relance&) = delete;
    Relance& operator=(const Relance&) = delete;

    [[nodiscard]] Abonnement ecouter(std::function<void()> rappel);
    void notifier();

    // Follows every change that provider `p` notifies, for as long as this trigger lives.
    template <class P> void suivre(Conteneur& conteneur, const P& p) {
        m_suivis.push_back(conteneur.ecouter(p, [this] { notifier(); }));
    }
    // Follows only the changes of `selection(value)` (compared with ==).
    template <class P, class S> void suivre(Conteneur& conteneur, const P& p, S selection) {
        using V = std::decay_t<decltype(conteneur.lire(p))>;
        m_suivis.push_back(conteneur.ecouter(p, [this, selection](const V* ancien, const V& nouveau) {
            if (!ancien || !(selection(*ancien) == selection(nouveau))) notifier();
        }));
    }

private:
    struct Signal {};
    Flux<Signal> m_flux;
    std::vector<Abonnement> m_suivis; // last: cancelled first
};

} // namespace moteur
