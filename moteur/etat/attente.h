// A one-shot value that a coroutine can co_await: `tenir` gives the value, `rompre` a failure.
// The waiting coroutine is resumed inside the call that settles it.
#pragma once

#include "moteur/base/flux.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace moteur {

template <typename T> class Attente {
public:
    Attente() = default;
    Attente(const Attente&) = delete;
    Attente& operator=(const Attente&) = delete;

    void tenir(T valeur) {
        if (m_fini) return;
        m_valeur.emplace(std::move(valeur));
        terminer();
    }
    void rompre(std::exception_ptr erreur) {
        if (m_fini) return;
        m_erreur = erreur;
        terminer();
    }
    bool fini() const { return m_fini; }

    struct Attendeur {
        Attente* attente;
        bool await_ready() const noexcept { return attente->m_fini; }
        void await_suspend(std::coroutine_handle<> attendant) noexcept { attente->m_attendant = attendant; }
        T await_resume() {
            if (attente->m_erreur) std::rethrow_exception(attente->m_erreur);
            return std::move(*attente->m_valeur);
        }
    };
    Attendeur operator co_await() { return Attendeur{this}; }

    // A subscription that lives until the value is settled (what feeds it).
    Abonnement source;

private:
    void terminer() {
        m_fini = true;
        source.annuler();
        if (auto attendant = std::exchange(m_attendant, {})) attendant.resume();
    }

    bool m_fini = false;
    std::optional<T> m_valeur;
    std::exception_ptr m_erreur;
    std::coroutine_handle<> m_attendant;
};

} // namespace moteur
