// The engine's boundary for exceptions: no exception escapes a tap handler, a timer, a microtask or a
// post-frame callback; each is handed to the installable error hook (the application shows a toast).
#pragma once

#include <exception>
#include <functional>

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

} // namespace moteur
