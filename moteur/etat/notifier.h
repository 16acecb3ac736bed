// State holders built by the container: Notifier<Etat> holds an immutable state and replaces it
// whole; NotifierAsync<T> holds a ValeurAsync<T> loaded by an asynchronous build.
#pragma once

#include "moteur/etat/erreur_etat.h"
#include "moteur/etat/noeud.h"
#include "moteur/etat/ref.h"
#include "moteur/etat/valeur_async.h"
#include "moteur/execution/garde.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

namespace moteur {

namespace detail {
template <class N> class NoeudNotifier;
template <class N> class NoeudNotifierAsync;
} // namespace detail

// Tells whether a notifier is still in its container: copy it before a co_await, test it after.
using GardeNotifier = Garde;

// The notifier lives as long as its provider: `construire` runs at the first read and again after
// each invalidation or change of a watched provider, on the same instance.
template <class E> class Notifier {
public:
    using Etat = E;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    // The initial state; `ref()` is this build's Ref.
    virtual E construire() = 0;

    // Throws ErreurEtat before the first build has returned.
    const E& etat() const {
        const E* e = m_noeud ? m_noeud->valeurActuelle() : nullptr;
        if (!e) throw ErreurEtat("état lu avant d’être construit");
        return *e;
    }
    // Replaces the state; listeners are told only when `doitNotifier(ancien, nouveau)`. Does
    // nothing once the provider is disposed.
    void poserEtat(E nouveau) {
        if (!m_noeud) return;
        const E* ancien = m_noeud->valeurActuelle();
        const bool notifier = !ancien || doitNotifier(*ancien, nouveau);
        m_noeud->publier(std::move(nouveau), notifier);
    }
    // By default: the states differ by ==, or always when the state type has no ==.
    virtual bool doitNotifier(const E& ancien, const E& nouveau) const {
        return detail::differe(ancien, nouveau);
    }

    Garde garde() const { return m_vie.garde(); }

protected:
    const Ref& ref() const { return m_ref; }

private:
    template <class> friend class detail::NoeudNotifier;
    detail::NoeudValeur<E>* m_noeud = nullptr;
    Ref m_ref;
    Vie m_vie;
};

// The async build's outcome becomes the state (data or error). A build that ends after the
// provider was invalidated or disposed, or after `poserEtat`, does not publish. The container keeps
// the notifier object alive until its build has ended, so a build may resume after disposal: it
// checks `ref().vivant()` after each co_await.
template <class T> class NotifierAsync {
public:
    using Etat = ValeurAsync<T>;
    using Donnee = T;

    NotifierAsync() = default;
    NotifierAsync(const NotifierAsync&) = delete;
    NotifierAsync& operator=(const NotifierAsync&) = delete;
    virtual ~NotifierAsync() = default;

    virtual QCoro::Task<T> construire() = 0;

    const ValeurAsync<T>& etat() const {
        const ValeurAsync<T>* e = m_noeud ? m_noeud->valeurActuelle() : nullptr;
        if (!e) throw ErreurEtat("état lu avant d’être construit");
        return *e;
    }
    // Replaces the state and always notifies; does nothing once the provider is disposed.
    void poserEtat(ValeurAsync<T> nouveau) {
        if (m_noeud) m_noeud->poserEtat(std::move(nouveau));
    }
    void poserDonnee(T donnee) { poserEtat(ValeurAsync<T>::donnee(std::move(donnee))); }
    // The data once loaded (waits for a build in flight); rethrows the load's error.
    QCoro::Task<T> attendre() const {
        if (!m_noeud) throw ErreurEtat("fournisseur libéré");
        return detail::NoeudValeurAsync<T>::attendre(
            std::static_pointer_cast<detail::NoeudValeurAsync<T>>(m_noeud->shared_from_this()));
    }

    Garde garde() const { return m_vie.garde(); }

protected:
    const Ref& ref() const { return m_ref; }

private:
    template <class> friend class detail::NoeudNotifierAsync;
    detail::NoeudValeurAsync<T>* m_noeud = nullptr;
    Ref m_ref;
    Vie m_vie;
};

} // namespace moteur
