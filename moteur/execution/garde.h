// Tells code that outlives a moment (a coroutine after co_await, a callback, a queued task) whether
// its owner still exists. The owner holds a `Vie`; everyone else holds `Garde`s made from it. This is
// the engine's one liveness guard: states, notifiers, containers and schedulers all hand these out.
#pragma once

#include <functional>
#include <memory>

namespace moteur {

class Garde {
public:
    Garde() = default;
    explicit Garde(std::weak_ptr<const void> jeton) : m_jeton(std::move(jeton)) {}
    bool vivant() const { return !m_jeton.expired(); }
    explicit operator bool() const { return vivant(); }
    // A callable that does nothing once the owner is gone.
    template <class F> auto envelopper(F f) const {
        return [g = *this, f = std::move(f)](auto&&... a) mutable {
            if (g.vivant()) f(std::forward<decltype(a)>(a)...);
        };
    }

private:
    std::weak_ptr<const void> m_jeton;
};

class Vie {
public:
    Vie() : m_jeton(std::make_shared<const char>(0)) {}
    Vie(const Vie&) = delete;
    Vie& operator=(const Vie&) = delete;
    Garde garde() const { return Garde(m_jeton); }
    void finir() { m_jeton.reset(); }
    bool finie() const { return !m_jeton; }

private:
    std::shared_ptr<const void> m_jeton;
};

} // namespace moteur
