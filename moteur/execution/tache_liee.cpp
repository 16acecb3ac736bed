#include "moteur/execution/tache_liee.h"

#include <utility>

namespace moteur {

namespace {

thread_local const Garde* gardeEnEffet = nullptr;

// A coroutine that runs its body only when resumed, then frees itself.
struct RelaisTache {
    struct promise_type {
        RelaisTache get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> h;
};

// No guard in effect while it lives: whoever awaits a bound body goes on outside every body's
// guard, even when the body ended inside another bound body's run.
class HorsGardeTache {
public:
    HorsGardeTache() : m_precedente(std::exchange(gardeEnEffet, nullptr)) {}
    ~HorsGardeTache() { gardeEnEffet = m_precedente; }
    HorsGardeTache(const HorsGardeTache&) = delete;
    HorsGardeTache& operator=(const HorsGardeTache&) = delete;

private:
    const Garde* m_precedente;
};

RelaisTache relayerTache(TacheLiee::Poignee h, void (*reprendre)(TacheLiee::Poignee)) {
    reprendre(h);
    co_return;
}

} // namespace

PorteeGarde::PorteeGarde(Garde garde) : m_garde(std::move(garde)), m_precedente(gardeEnEffet) {
    gardeEnEffet = &m_garde;
}

PorteeGarde::~PorteeGarde() {
    gardeEnEffet = m_precedente;
}

const Garde* PorteeGarde::courante() {
    return gardeEnEffet;
}

TacheLiee::promise_type::promise_type() {
    if (const Garde* g = PorteeGarde::courante()) garde = *g;
}

std::coroutine_handle<> TacheLiee::FinCorps::await_suspend(Poignee h) noexcept {
    Etat& e = *h.promise().etat;
    e.fini = true;
    // A bound body ends inside `reprendre` (or before anyone awaits it): whoever awaits it is resumed
    // there, outside the body's guard.
    const bool lie = h.promise().garde.has_value();
    const std::coroutine_handle<> suite = lie ? std::coroutine_handle<>() : std::exchange(e.suite, {});
    if (e.orpheline) h.destroy();
    return suite ? suite : std::noop_coroutine();
}

TacheLiee::~TacheLiee() {
    if (!m_h) return;
    // A body still suspended is resumed later by what it awaits: it frees itself then.
    if (!m_etat->fini) {
        m_etat->orpheline = true;
    } else if (!m_etat->abandon) {
        m_h.destroy();
    }
}

void TacheLiee::Attente::await_resume() const {
    if (etat && etat->erreur) std::rethrow_exception(etat->erreur);
}

bool TacheLiee::abandonnee() const {
    return m_etat && m_etat->abandon;
}

std::coroutine_handle<> TacheLiee::relais(Poignee h) {
    return relayerTache(h, &TacheLiee::reprendre).h;
}

void TacheLiee::reprendre(Poignee h) {
    promise_type& p = h.promise();
    // Held here: the frame (and its promise) may be gone once the body has run or been dropped.
    const std::shared_ptr<Etat> e = p.etat;
    if (p.garde->vivant()) {
        {
            const PorteeGarde portee(*p.garde);
            h.resume();
        }
        // Still running (suspended again, its next relay pending): nothing more to do here.
        if (!e->fini) return;
    } else {
        // The owner is gone: the body never runs again; its locals go now (scope guards run).
        e->fini = true;
        e->abandon = true;
        h.destroy();
    }
    // Whoever awaits it goes on, under no guard (a bound awaiter's relay puts its own in effect).
    if (const std::coroutine_handle<> suite = std::exchange(e->suite, {})) {
        const HorsGardeTache horsGarde;
        suite.resume();
    }
}

} // namespace moteur
