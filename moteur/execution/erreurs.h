// The engine's boundary for exceptions: no exception escapes a tap handler, a timer, a microtask or a
// post-frame callback; each is handed to the installable error hook (the application shows a toast).
#pragma once

#include <exception>
#include <functional>
#include <vector>

namespace moteur {

using CrochetErreur = std::function<void(std::exception_ptr)>;

// Installs the hook and returns the previous one; an empty hook restores the default (a warning).
CrochetErreur definirCrochetErreur(CrochetErreur crochet);
void signalerErreur(std::exception_ptr e);

// Runs `f`, handing any exception to the hook. Returns false when `f` threw.
template <class F> bool executerProtege(F&& f) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        signalerErreur(std::current_exception());
        return false;
    }
}

// Calls `appel` with each listener of `ecouteurs` (a map from id to listener) that is still registered
// when its turn comes: a call may add or remove listeners, or dispose of their owner, after which
// `vivant()` is false and the round stops. Each call is protected as above.
template <class Carte, class Vivant, class Appel>
void appelerEcouteurs(const Carte& ecouteurs, Vivant&& vivant, Appel&& appel) noexcept {
    std::vector<typename Carte::key_type> ids;
    for (const auto& e : ecouteurs)
        ids.push_back(e.first);
    for (const auto& id : ids) {
        if (!vivant()) return;
        const auto it = ecouteurs.find(id);
        if (it == ecouteurs.end()) continue;
        auto f = it->second;
        executerProtege([&] { appel(f); });
    }
}

} // namespace moteur
