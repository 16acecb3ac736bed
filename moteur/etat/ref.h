// The handle a provider's build gets: read or watch other providers, register disposal callbacks,
// schedule microtasks. A Ref is a small copyable value (take it by value in coroutines); it stays
// valid for one build: once the provider is rebuilt or disposed, `vivant()` is false and its
// other calls throw ErreurEtat.
#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace moteur {

class Conteneur;
namespace detail {
class NoeudBase;
}

class Ref {
public:
    Ref() = default;

    // Whether the build that received this Ref is still the provider's current one: check it after
    // every co_await before touching anything the build owns.
    bool vivant() const;

    // The value of `p`; this provider is invalidated (and rebuilt) whenever `p` notifies a change.
    template <class P> const auto& surveiller(const P& p) const;
    // The value of `p`, without subscribing.
    template <class P> const auto& lire(const P& p) const;
    template <class P> auto& notifier(const P& p) const;
    // Calls `rappel` on every change of `p` until this build ends (rebuild or disposal).
    template <class P, class F> void ecouter(const P& p, F rappel) const;
    template <class P> void invalider(const P& p) const;
    // The data of an asynchronous provider once it is no longer loading (no subscription).
    template <class P> auto attendre(const P& p) const;

    // Invalidates the provider that owns this build (a no-op once the build is over).
    void invaliderSoi() const;
    // Runs `rappel` when this build ends: on invalidation, rebuild or disposal.
    void surDisposition(std::function<void()> rappel) const;
    // Runs `tache` after the current step, unless this build has ended by then.
    void planifier(std::function<void()> tache) const;
    // Runs a task that nobody awaits; its failure goes to the container's error handler.
    void lancer(QCoro::Task<> tache) const;
    Conteneur& conteneur() const;

private:
    friend class detail::NoeudBase;
    Ref(std::weak_ptr<detail::NoeudBase> noeud, std::uint64_t generation)
        : m_noeud(std::move(noeud)), m_generation(generation) {}
    std::shared_ptr<detail::NoeudBase> noeudVivant() const;

    std::weak_ptr<detail::NoeudBase> m_noeud;
    std::uint64_t m_generation = 0;
};

} // namespace moteur
