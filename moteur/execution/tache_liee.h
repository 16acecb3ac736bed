// A coroutine bound to the life of what started it (a screen's state): it starts at once, and at
// each `co_await` it checks its guard (when it resumes, or at once when what it awaits is already
// done); once the owner is gone it never runs another line: its frame is left where it stopped
// (locals are destroyed with it, so scope guards still run) and whoever awaits it resumes as though
// it had ended. The guard is the one in effect when the coroutine is created (`PorteeGarde`, set by
// the busy guard around an action); a bound task created inside a bound body takes the same guard,
// and the guard is in effect only while the body runs, never in whoever awaits it. Without a guard
// in effect it is a plain task.
#pragma once

#include "moteur/execution/garde.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace moteur {

// Puts `garde` in effect for the bound tasks created while it lives.
class PorteeGarde {
public:
    explicit PorteeGarde(Garde garde);
    ~PorteeGarde();
    PorteeGarde(const PorteeGarde&) = delete;
    PorteeGarde& operator=(const PorteeGarde&) = delete;
    static const Garde* courante();

private:
    Garde m_garde;
    const Garde* m_precedente;
};

class TacheLiee {
public:
    struct promise_type;
    using Poignee = std::coroutine_handle<promise_type>;

    // Resumes the awaiting coroutine after the body ends (for a bound body, `reprendre` does, once
    // the body's guard is no longer in effect).
    struct FinCorps {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Poignee h) noexcept;
        void await_resume() const noexcept {}
    };

    template <class Operation> struct AttenteLiee;

    // Shared by the frame and the task object: an abandoned frame is freed at once.
    struct Etat {
        std::coroutine_handle<> suite;
        std::exception_ptr erreur;
        bool fini = false;      // ended, or left for good once its owner went
        bool abandon = false;   // left for good (the frame is freed)
        bool orpheline = false; // the task object is gone: the frame frees itself once it stops
    };

    struct promise_type {
        std::optional<Garde> garde;
        std::shared_ptr<Etat> etat = std::make_shared<Etat>();

        promise_type();
        TacheLiee get_return_object() { return TacheLiee(Poignee::from_promise(*this)); }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        FinCorps final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { etat->erreur = std::current_exception(); }

        template <class T> auto await_transform(T&& valeur) {
            using A = decltype(attenteDe(std::forward<T>(valeur)));
            return AttenteLiee<A>{attenteDe(std::forward<T>(valeur)), this};
        }
    };

    TacheLiee(TacheLiee&& autre) noexcept : m_h(std::exchange(autre.m_h, {})), m_etat(std::move(autre.m_etat)) {}
    TacheLiee& operator=(TacheLiee&&) = delete;
    ~TacheLiee();

    // Awaiting it gives back its exception, if any; an abandoned task answers as though it had ended.
    // The awaiter shares the task's state: a plain task may copy or move what it is handed to await,
    // and the task itself stays where it is, still able to answer `abandonnee()`.
    struct Attente {
        std::shared_ptr<Etat> etat;
        bool await_ready() const noexcept { return !etat || etat->fini; }
        void await_suspend(std::coroutine_handle<> h) const noexcept { etat->suite = h; }
        void await_resume() const;
    };
    Attente operator co_await() const noexcept { return {m_etat}; }
    // Whether its owner went before it ended.
    bool abandonnee() const;

private:
    explicit TacheLiee(Poignee h) : m_h(h), m_etat(h.promise().etat) {}

    template <class T> static decltype(auto) attenteDe(T&& valeur) {
        if constexpr (requires { std::forward<T>(valeur).operator co_await(); }) {
            return std::forward<T>(valeur).operator co_await();
        } else if constexpr (requires { typename QCoro::detail::awaiter_type_t<std::remove_cvref_t<T>>; }) {
            return QCoro::detail::awaiter_type_t<std::remove_cvref_t<T>>{valeur};
        } else {
            return std::forward<T>(valeur);
        }
    }

    // A coroutine that, once resumed, resumes the body when its guard still holds, else finishes
    // the task without it.
    static std::coroutine_handle<> relais(Poignee h);
    static void reprendre(Poignee h);

    Poignee m_h;
    std::shared_ptr<Etat> m_etat;
};

// Suspends on `attente` so that `suite` is what resumes, whatever its await_suspend returns: a
// suspension that ends at once (false) resumes `suite` at once too.
template <class A> std::coroutine_handle<> suspendreAvec(A& attente, std::coroutine_handle<> suite) {
    using R = decltype(attente.await_suspend(suite));
    if constexpr (std::is_void_v<R>) {
        attente.await_suspend(suite);
        return std::noop_coroutine();
    } else if constexpr (std::is_same_v<R, bool>) {
        return attente.await_suspend(suite) ? std::noop_coroutine() : suite;
    } else {
        return attente.await_suspend(suite);
    }
}

// Wraps what the body awaits: the awaited operation resumes a relay, not the body itself. Something
// already done while the owner is gone stops the body at once; anything else is awaited to its end
// first (it may still read what the body holds), and the relay stops the body then.
// (The parameter is not named `Attente`: out of the class, its member of that name would hide it.)
template <class Operation> struct TacheLiee::AttenteLiee {
    Operation attente;
    promise_type* promesse;
    bool fini = false;

    bool proprietaireParti() const { return promesse->garde && !promesse->garde->vivant(); }
    bool await_ready() {
        fini = attente.await_ready();
        return fini && !proprietaireParti();
    }
    std::coroutine_handle<> await_suspend(Poignee h) {
        if (fini) return relais(h);
        const std::coroutine_handle<> suite = promesse->garde ? relais(h) : std::coroutine_handle<>(h);
        return suspendreAvec(attente, suite);
    }
    decltype(auto) await_resume() { return attente.await_resume(); }
};

} // namespace moteur
