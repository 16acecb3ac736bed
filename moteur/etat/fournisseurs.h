// Provider declarations. A provider is a constant (usually `inline const` at namespace scope)
// whose address identifies it in every container; a family is a provider per argument.
//   Fournisseur<T>             value built by T(Ref)
//   FournisseurAsync<T>        ValeurAsync<T> from QCoro::Task<T>(Ref)
//   FournisseurFlux<T>         ValeurAsync<T> fed by a stream: Abonnement(Ref, emettre)
//   FournisseurNotifier<N>     N : Notifier<E>, state E
//   FournisseurNotifierAsync<N> N : NotifierAsync<T>, state ValeurAsync<T>
// and Famille…<A, …> of each, keyed by an argument A (== and Hachage<A>).
#pragma once

#include "moteur/etat/noeud.h"
#include "moteur/etat/notifier.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace moteur {

// `garder`: lives as long as the container. `automatique`: disposed after the step in which its
// last listener (screen, dependent provider, waiter) went away; a later read builds it afresh.
enum class Disposition { garder, automatique };

// Hash of a family argument: std::hash, pairs and tuples of hashable types. Specialise it for
// other argument types.
template <class A> struct Hachage {
    // Uses std::hash, so an argument type with neither a std::hash nor a Hachage specialisation
    // fails to compile.
    std::size_t operator()(const A& a) const { return std::hash<A>{}(a); }
};
namespace detail {
inline void combiner(std::size_t& graine, std::size_t h) {
    // Mixes h into graine using the seed's shifted bits, so the result depends on the order of the
    // calls: hashing (a, b) generally differs from hashing (b, a).
    graine ^= h + 0x9e3779b97f4a7c15ULL + (graine << 6) + (graine >> 2);
}
} // namespace detail
// Starts from the hash of the first element and mixes in the second.
template <class X, class Y> struct Hachage<std::pair<X, Y>> {
    std::size_t operator()(const std::pair<X, Y>& p) const {
        std::size_t h = Hachage<X>{}(p.first);
        detail::combiner(h, Hachage<Y>{}(p.second));
        return h;
    }
};
// Starts at 0 and folds the elements in left to right, so an empty tuple hashes to 0.
template <class... X> struct Hachage<std::tuple<X...>> {
    std::size_t operator()(const std::tuple<X...>& t) const {
        std::size_t h = 0;
        std::apply(
            [&](const auto&... x) { (detail::combiner(h, Hachage<std::decay_t<decltype(x)>>{}(x)), ...); },
            t);
        return h;
    }
};

namespace detail {

// A synchronous provider's node. Each build calls the stored function again with a fresh Ref.
template <class T> class NoeudFournisseur final : public NoeudValeur<T> {
public:
    using Construction = std::function<T(Ref)>;
    template <class A> using ConstructionFamille = std::function<T(Ref, A)>;
    // Captures its own copy of the argument. The function receives that copy on every build, which
    // turns a family member into an ordinary provider.
    template <class A> static Construction lier(ConstructionFamille<A> f, A a) {
        return [f = std::move(f), a = std::move(a)](Ref ref) { return f(std::move(ref), a); };
    }

    NoeudFournisseur(Conteneur& c, bool autoDisposition, Construction f)
        : NoeudValeur<T>(c, autoDisposition), m_construction(std::move(f)) {}

protected:
    // The new value always replaces the old one, but listeners are told only on the first build or
    // when the value differs. For example, a rebuild from 3 to 3 stores 3 silently. A type without
    // == always counts as different.
    void construire(Ref ref) override {
        T v = m_construction(std::move(ref));
        const bool change = !this->m_valeur || differe(*this->m_valeur, v);
        this->publier(std::move(v), change);
    }

private:
    Construction m_construction;
};

// The notifier object comes from the factory on the first build and is reused by later rebuilds.
// Only `detruireValeur` drops it, so its members survive invalidations.
template <class N> class NoeudNotifier final : public NoeudValeur<typename N::Etat> {
    using E = typename N::Etat;

public:
    using Construction = std::function<std::shared_ptr<N>()>;
    template <class A> using ConstructionFamille = std::function<std::shared_ptr<N>(A)>;
    template <class A> static Construction lier(ConstructionFamille<A> f, A a) {
        return [f = std::move(f), a = std::move(a)] { return f(a); };
    }
    static Construction parDefaut() requires std::default_initializable<N> {
        return [] { return std::make_shared<N>(); };
    }

    NoeudNotifier(Conteneur& c, bool autoDisposition, Construction f)
        : NoeudValeur<E>(c, autoDisposition), m_fabrique(std::move(f)) {}

    // Builds first so that `m_notifier` exists. Like any read, it throws ErreurEtat once the node
    // is disposed.
    N& notifier() {
        this->assurerConstruit();
        return *m_notifier;
    }

    // Drops the notifier before the value, so a node built again later gets a new notifier from
    // the factory.
    void detruireValeur() override {
        m_notifier.reset();
        NoeudValeur<E>::detruireValeur();
    }

protected:
    // On the first build the notifier is created and linked back to this node. Every build hands
    // it the new Ref before its own `construire` runs, and the notifier's `doitNotifier` decides
    // whether listeners hear about the state.
    void construire(Ref ref) override {
        if (!m_notifier) {
            m_notifier = m_fabrique();
            base().m_noeud = this;
        }
        base().m_ref = std::move(ref);
        E e = base().construire();
        const bool change = !this->m_valeur || base().doitNotifier(*this->m_valeur, e);
        this->publier(std::move(e), change);
    }
    // Listeners are ended first. Then the notifier's link to the node is cut and its lifetime
    // finished, while the object itself stays until `detruireValeur`.
    void avantLiberation() override {
        NoeudValeur<E>::avantLiberation();
        if (m_notifier) {
            base().m_noeud = nullptr;
            base().m_vie.finir();
        }
    }

private:
    Notifier<E>& base() { return *m_notifier; }

    Construction m_fabrique;
    std::shared_ptr<N> m_notifier;
};

// Common part of async builds: loading (keeping the previous outcome), then the task's outcome,
// published only if no invalidation, disposal or `poserEtat` came in between.
template <class T> class NoeudAsyncBase : public NoeudValeurAsync<T> {
public:
    using NoeudValeurAsync<T>::NoeudValeurAsync;

protected:
    // Starts the work and returns the task; `construire` awaits it through `suivre`.
    virtual QCoro::Task<T> lancerConstruction(Ref ref) = 0;
    // What must outlive the node while a build is in flight (the notifier of the build).
    virtual std::shared_ptr<const void> garderEnVie() { return {}; }

    // Captures the token and generation before anything else. A later build, `poserEtat`,
    // invalidation or disposal then makes this build's outcome stale. For example, build 1 holds
    // token 1; an invalidation bumps the generation and build 2 takes token 2; when build 1
    // finishes, its generation no longer matches and its result is dropped. The loading state is
    // published with notification even when it equals the old state.
    void construire(Ref ref) override {
        auto chargement = this->m_valeur ? this->m_valeur->rechargement() : ValeurAsync<T>::chargement();
        const std::uint64_t jeton = ++this->m_jeton;
        const std::uint64_t generation = this->generation();
        this->publier(std::move(chargement), true);
        auto compteur = this->compteurConstructions();
        ++*compteur;
        EnCours enCours{std::move(compteur)};
        auto tache = lancerConstruction(std::move(ref));
        // This call has to come after `lancerConstruction`: on the first build of an async
        // notifier, the notifier is created inside `lancerConstruction`.
        auto vie = garderEnVie(); // after the build: it may create what must be kept
        suivre(std::move(tache), std::static_pointer_cast<NoeudAsyncBase>(this->shared_from_this()), jeton,
               generation, std::move(vie), std::move(enCours));
    }

private:
    // Counts one build as running for as long as it is held.
    struct EnCours {
        // Shared with the container's count of running async builds.
        std::shared_ptr<int> compteur;
        EnCours(std::shared_ptr<int> c) : compteur(std::move(c)) {}
        // A moved-from EnCours holds a null counter, so only the last holder decrements.
        EnCours(EnCours&& autre) noexcept : compteur(std::move(autre.compteur)) {}
        EnCours(const EnCours&) = delete;
        EnCours& operator=(const EnCours&) = delete;
        EnCours& operator=(EnCours&&) = delete;
        ~EnCours() {
            if (compteur) --*compteur;
        }
    };

    // Takes the node by weak pointer so that a pending task does not keep a disposed node alive,
    // while `vie` keeps the notifier alive. A thrown exception becomes an error outcome instead of
    // escaping the coroutine.
    static QCoro::Task<> suivre(QCoro::Task<T> tache, std::weak_ptr<NoeudAsyncBase> faible,
                                std::uint64_t jeton, std::uint64_t generation,
                                std::shared_ptr<const void> vie, EnCours enCours) {
        ValeurAsync<T> resultat;
        try {
            resultat = ValeurAsync<T>::donnee(co_await std::move(tache));
        } catch (...) {
            resultat = ValeurAsync<T>::erreur(std::current_exception());
        }
        auto noeud = faible.lock();
        if (!noeud || noeud->libere() || noeud->generation() != generation || noeud->m_jeton != jeton)
            co_return;
        // The outcome takes the current state as its previous one before it is published.
        if (noeud->m_valeur) resultat = resultat.avecPrecedent(*noeud->m_valeur);
        noeud->publier(std::move(resultat), true);
    }
};

template <class T> class NoeudAsyncFonction final : public NoeudAsyncBase<T> {
public:
    using Construction = std::function<QCoro::Task<T>(Ref)>;
    template <class A> using ConstructionFamille = std::function<QCoro::Task<T>(Ref, A)>;
    template <class A> static Construction lier(ConstructionFamille<A> f, A a) {
        return [f = std::move(f), a = std::move(a)](Ref ref) { return f(std::move(ref), a); };
    }

    NoeudAsyncFonction(Conteneur& c, bool autoDisposition, Construction f)
        : NoeudAsyncBase<T>(c, autoDisposition), m_construction(std::move(f)) {}

protected:
    QCoro::Task<T> lancerConstruction(Ref ref) override { return m_construction(std::move(ref)); }

private:
    Construction m_construction;
};

// Works like NoeudNotifier, except that the notifier's `construire` returns a task, which
// NoeudAsyncBase awaits and publishes.
template <class N> class NoeudNotifierAsync final : public NoeudAsyncBase<typename N::Donnee> {
    using T = typename N::Donnee;

public:
    using Construction = std::function<std::shared_ptr<N>()>;
    template <class A> using ConstructionFamille = std::function<std::shared_ptr<N>(A)>;
    template <class A> static Construction lier(ConstructionFamille<A> f, A a) {
        return [f = std::move(f), a = std::move(a)] { return f(a); };
    }
    static Construction parDefaut() requires std::default_initializable<N> {
        return [] { return std::make_shared<N>(); };
    }

    NoeudNotifierAsync(Conteneur& c, bool autoDisposition, Construction f)
        : NoeudAsyncBase<T>(c, autoDisposition), m_fabrique(std::move(f)) {}

    N& notifier() {
        this->assurerConstruit();
        return *m_notifier;
    }

    void detruireValeur() override {
        m_notifier.reset();
        NoeudAsyncBase<T>::detruireValeur();
    }

protected:
    QCoro::Task<T> lancerConstruction(Ref ref) override {
        if (!m_notifier) {
            m_notifier = m_fabrique();
            base().m_noeud = this;
        }
        base().m_ref = std::move(ref);
        return base().construire();
    }
    // Gives the build in flight a share of the notifier, so the notifier outlives a
    // `detruireValeur` that resets `m_notifier`.
    std::shared_ptr<const void> garderEnVie() override { return m_notifier; }
    void avantLiberation() override {
        NoeudAsyncBase<T>::avantLiberation();
        if (m_notifier) {
            base().m_noeud = nullptr;
            base().m_vie.finir();
        }
    }

private:
    NotifierAsync<T>& base() { return *m_notifier; }

    Construction m_fabrique;
    std::shared_ptr<N> m_notifier;
};

// A stream: loading until its first value, then data for each value. The subscription returned by
// the build is cancelled when the provider is rebuilt or disposed.
template <class T> class NoeudFlux final : public NoeudValeurAsync<T> {
public:
    using Emetteur = std::function<void(T)>;
    using Construction = std::function<Abonnement(Ref, Emetteur)>;
    template <class A> using ConstructionFamille = std::function<Abonnement(Ref, A, Emetteur)>;
    template <class A> static Construction lier(ConstructionFamille<A> f, A a) {
        return [f = std::move(f), a = std::move(a)](Ref ref, Emetteur e) {
            return f(std::move(ref), a, std::move(e));
        };
    }

    NoeudFlux(Conteneur& c, bool autoDisposition, Construction f)
        : NoeudValeurAsync<T>(c, autoDisposition), m_construction(std::move(f)) {}

protected:
    // Publishes loading, keeping the previous outcome when there is one. The emitter captures the
    // generation, so values from a subscription that belongs to an earlier build, or that arrive
    // after disposal, are dropped. The subscription is kept until the next invalidation or
    // disposal ends the build.
    void construire(Ref ref) override {
        auto chargement = this->m_valeur ? this->m_valeur->rechargement() : ValeurAsync<T>::chargement();
        ++this->m_jeton;
        const std::uint64_t generation = this->generation();
        this->publier(std::move(chargement), true);
        std::weak_ptr<NoeudFlux> faible = std::static_pointer_cast<NoeudFlux>(this->shared_from_this());
        // May be called during the build itself; such a value replaces the loading state at once.
        Emetteur emettre = [faible, generation](T valeur) {
            auto noeud = faible.lock();
            if (!noeud || noeud->libere() || noeud->generation() != generation) return;
            noeud->publier(ValeurAsync<T>::donnee(std::move(valeur)), true);
        };
        this->garderAbonnement(m_construction(std::move(ref), std::move(emettre)));
    }

private:
    Construction m_construction;
};

} // namespace detail

// Stores the build function and the disposal policy. The node type N picks the kind of provider.
template <class N> class FournisseurDe {
public:
    using Noeud = N;

    explicit FournisseurDe(typename N::Construction construction, Disposition d = Disposition::garder)
        : m_construction(std::move(construction)), m_disposition(d) {}
    // Notifiers built with their default constructor.
    explicit FournisseurDe(Disposition d = Disposition::garder) requires requires {
        // This constructor exists only for node types that offer `parDefaut`, which means notifier
        // nodes whose notifier type is default-constructible.
        N::parDefaut();
    } : m_construction(N::parDefaut()), m_disposition(d) {
    }
    FournisseurDe(const FournisseurDe&) = delete; // its address is its identity
    FournisseurDe& operator=(const FournisseurDe&) = delete;

    const typename N::Construction& construction() const { return m_construction; }
    bool autoDisposition() const { return m_disposition == Disposition::automatique; }

private:
    typename N::Construction m_construction;
    Disposition m_disposition;
};

template <class A, class N> class FamilleDe;

// One member of a family: what `famille(argument)` gives, to read, listen to or invalidate.
template <class A, class N> struct MembreFamille {
    using Noeud = N;
    // A member points to its family, so the family must outlive every member made from it.
    const FamilleDe<A, N>* famille;
    A argument;
};

template <class A, class N> class FamilleDe {
public:
    using Noeud = N;
    using Argument = A;

    explicit FamilleDe(typename N::template ConstructionFamille<A> construction,
                       Disposition d = Disposition::garder)
        : m_construction(std::move(construction)), m_disposition(d) {}
    FamilleDe(const FamilleDe&) = delete;
    FamilleDe& operator=(const FamilleDe&) = delete;

    // Copies the argument into the member; the family itself is not changed.
    MembreFamille<A, N> operator()(A argument) const { return {this, std::move(argument)}; }

    // Each call binds a fresh copy of the argument into a new build function, through the node
    // type's `lier`.
    typename N::Construction construction(const A& argument) const {
        return N::lier(m_construction, argument);
    }
    bool autoDisposition() const { return m_disposition == Disposition::automatique; }

private:
    typename N::template ConstructionFamille<A> m_construction;
    Disposition m_disposition;
};

// One alias per node kind. All of them share FournisseurDe's storage and disposal policy.
template <class T> using Fournisseur = FournisseurDe<detail::NoeudFournisseur<T>>;
template <class T> using FournisseurAsync = FournisseurDe<detail::NoeudAsyncFonction<T>>;
template <class T> using FournisseurFlux = FournisseurDe<detail::NoeudFlux<T>>;
template <class N> using FournisseurNotifier = FournisseurDe<detail::NoeudNotifier<N>>;
template <class N> using FournisseurNotifierAsync = FournisseurDe<detail::NoeudNotifierAsync<N>>;

// The family aliases pair an argument type with the same node kinds as the single providers above.
template <class A, class T> using Famille = FamilleDe<A, detail::NoeudFournisseur<T>>;
template <class A, class T> using FamilleAsync = FamilleDe<A, detail::NoeudAsyncFonction<T>>;
template <class A, class T> using FamilleFlux = FamilleDe<A, detail::NoeudFlux<T>>;
template <class A, class N> using FamilleNotifier = FamilleDe<A, detail::NoeudNotifier<N>>;
template <class A, class N> using FamilleNotifierAsync = FamilleDe<A, detail::NoeudNotifierAsync<N>>;

} // namespace moteur
