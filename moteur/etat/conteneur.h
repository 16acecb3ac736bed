// The state container: holds the live instance of every provider read through it, builds each
// lazily on first read (once per container, once per argument for a family), rebuilds what
// depends on a change, and disposes everything with itself.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/etat/erreur_etat.h"
#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/noeud.h"
#include "moteur/etat/ordonnanceur.h"
#include "moteur/etat/ref.h"
#include "moteur/execution/garde.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace moteur {

namespace detail {
struct TableFamilleBase {
    virtual ~TableFamilleBase() = default;
    virtual void pourChaque(const std::function<void(const std::shared_ptr<NoeudBase>&)>& f) const = 0;
};
template <class A> struct TableFamille final : TableFamilleBase {
    std::unordered_map<A, std::shared_ptr<NoeudBase>, Hachage<A>> noeuds;
    void pourChaque(const std::function<void(const std::shared_ptr<NoeudBase>&)>& f) const override {
        for (const auto& [cle, noeud] : noeuds)
            f(noeud);
    }
};

// Adapts a listener taking (ancien*, nouveau), (nouveau) or () to the node's listener type.
template <class V, class F> std::function<void(const V*, const V&)> adapterRappel(F f) {
    if constexpr (std::is_invocable_v<F&, const V*, const V&>) {
        return f;
    } else if constexpr (std::is_invocable_v<F&, const V&>) {
        return [f](const V*, const V& nouveau) mutable { f(nouveau); };
    } else {
        static_assert(std::is_invocable_v<F&>,
                      "rappel : (const V* ancien, const V& nouveau), (const V&) ou ()");
        return [f](const V*, const V&) mutable { f(); };
    }
}
} // namespace detail

// Single-threaded: use it on the thread that created it. Providers and families must outlive it.
// Microtasks (scheduled rebuilds, auto-dispose checks, Ref::planifier) go to the Ordonnanceur.
class Conteneur {
public:
    using GestionnaireErreur = std::function<void(std::exception_ptr)>;

    // Microtasks on the Qt event loop.
    Conteneur();
    // Microtasks on `ordonnanceur`, which must outlive the container.
    explicit Conteneur(Ordonnanceur& ordonnanceur);
    Conteneur(const Conteneur&) = delete;
    Conteneur& operator=(const Conteneur&) = delete;
    ~Conteneur();

    // The current value (built if needed), without subscribing. The reference stays valid until
    // the provider is rebuilt or disposed: copy what you keep.
    template <class P> const auto& lire(const P& p) { return noeud(p)->valeur(); }
    // The notifier of a notifier provider (built if needed).
    template <class P> auto& notifier(const P& p) { return noeud(p)->notifier(); }
    // Builds `p` if needed and calls `rappel` on each change that it notifies, until the
    // subscription ends. `rappel` takes (const V* ancien, const V& nouveau), (const V&) or ().
    // This is how a screen watches a provider: mark itself to rebuild in the callback.
    template <class P, class F> [[nodiscard]] Abonnement ecouter(const P& p, F rappel) {
        auto n = noeud(p);
        using V = typename std::decay_t<decltype(*n)>::Valeur;
        n->valeur();
        return n->ajouterEcouteur(detail::adapterRappel<V>(std::move(rappel)));
    }
    // Invalidates a live provider or family member (nothing happens for one never read): its
    // disposal callbacks run now, a build in flight will not publish, and it is rebuilt on the next
    // read, or after the current step when something listens to it.
    template <class N> void invalider(const FournisseurDe<N>& p) {
        if (auto n = trouver(&p)) n->invalider();
    }
    template <class A, class N> void invalider(const MembreFamille<A, N>& m) {
        if (auto n = trouver(m)) n->invalider();
    }
    // Invalidates every live member of a family.
    template <class A, class N> void invalider(const FamilleDe<A, N>& f) {
        auto it = m_familles.find(&f);
        if (it == m_familles.end()) return;
        std::vector<std::shared_ptr<detail::NoeudBase>> membres;
        it->second->pourChaque([&](const auto& n) { membres.push_back(n); });
        for (auto& n : membres)
            n->invalider();
    }
    // The data of an asynchronous provider once it is no longer loading; rethrows its error.
    template <class P> auto attendre(const P& p) {
        auto n = noeud(p);
        using N = typename std::decay_t<decltype(*n)>;
        return N::attendre(std::move(n));
    }
    // Whether `p` has a live instance in this container.
    template <class N> bool existe(const FournisseurDe<N>& p) const { return trouver(&p) != nullptr; }
    template <class A, class N> bool existe(const MembreFamille<A, N>& m) const {
        return trouver(m) != nullptr;
    }

    // Runs `tache` after the current step, unless the container is disposed by then; an exception
    // goes to the error handler.
    void planifier(std::function<void()> tache);
    // Runs a task that nobody awaits; its exception goes to the error handler.
    void lancer(QCoro::Task<> tache);
    // Receives every exception caught at the container's edge (listeners, microtasks, unawaited
    // tasks, disposal callbacks). By default it is written to the Qt log.
    void poserGestionnaireErreur(GestionnaireErreur gestionnaire);
    void signalerErreur(std::exception_ptr erreur) const;

    // Disposes every provider (also done by the destructor): disposal callbacks and subscriptions
    // first, newest provider first, then the values. Nothing scheduled runs afterwards.
    void liberer();
    bool libere() const { return m_libere; }
    // Alive until the container is disposed or destroyed: a task that resumes later asks it before
    // touching the container.
    Garde garde() const { return m_vie.garde(); }

    // Asynchronous builds whose task has not ended yet, even when their provider is gone: a task
    // left suspended when the program ends keeps what it holds.
    int constructionsEnCours() const { return *m_constructions; }

    // Internal, for nodes and Ref.
    template <class N> std::shared_ptr<N> noeud(const FournisseurDe<N>& p);
    template <class A, class N> std::shared_ptr<N> noeud(const MembreFamille<A, N>& m);
    void retirer(detail::NoeudBase& noeud);
    std::uint64_t prochaineSequence() { return ++m_sequence; }
    const std::shared_ptr<int>& compteurConstructions() const { return m_constructions; }

private:
    std::shared_ptr<detail::NoeudBase> trouver(const void* cle) const;
    template <class A, class N>
    std::shared_ptr<detail::NoeudBase> trouver(const MembreFamille<A, N>& m) const {
        auto it = m_familles.find(m.famille);
        if (it == m_familles.end()) return nullptr;
        const auto& table = static_cast<const detail::TableFamille<A>&>(*it->second);
        auto membre = table.noeuds.find(m.argument);
        return membre == table.noeuds.end() ? nullptr : membre->second;
    }
    void verifierVivant() const {
        if (m_libere) throw ErreurEtat("conteneur libéré");
    }

    std::unique_ptr<Ordonnanceur> m_ordonnanceurPropre;
    Ordonnanceur* m_ordonnanceur;
    Vie m_vie;
    GestionnaireErreur m_gestionnaire;
    std::unordered_map<const void*, std::shared_ptr<detail::NoeudBase>> m_simples;
    std::unordered_map<const void*, std::unique_ptr<detail::TableFamilleBase>> m_familles;
    std::uint64_t m_sequence = 0;
    std::shared_ptr<int> m_constructions = std::make_shared<int>(0);
    bool m_libere = false;
};

template <class N> std::shared_ptr<N> Conteneur::noeud(const FournisseurDe<N>& p) {
    verifierVivant();
    const void* cle = &p;
    auto& place = m_simples[cle];
    if (!place) {
        auto n = std::make_shared<N>(*this, p.autoDisposition(), p.construction());
        n->detacher = [this, cle] { m_simples.erase(cle); };
        place = n;
        if (p.autoDisposition()) n->planifierVerification();
    }
    return std::static_pointer_cast<N>(place);
}

template <class A, class N> std::shared_ptr<N> Conteneur::noeud(const MembreFamille<A, N>& m) {
    verifierVivant();
    auto& base = m_familles[m.famille];
    if (!base) base = std::make_unique<detail::TableFamille<A>>();
    auto& table = static_cast<detail::TableFamille<A>&>(*base);
    auto& place = table.noeuds[m.argument];
    if (!place) {
        auto n =
            std::make_shared<N>(*this, m.famille->autoDisposition(), m.famille->construction(m.argument));
        n->detacher = [&table, argument = m.argument] { table.noeuds.erase(argument); };
        place = n;
        if (m.famille->autoDisposition()) n->planifierVerification();
    }
    return std::static_pointer_cast<N>(place);
}

// Ref's templates need the container.

template <class P> const auto& Ref::surveiller(const P& p) const {
    auto soi = noeudVivant();
    auto source = soi->conteneur()->noeud(p);
    using V = typename std::decay_t<decltype(*source)>::Valeur;
    const auto& valeur = source->valeur();
    std::weak_ptr<detail::NoeudBase> faible = soi;
    const std::uint64_t generation = m_generation;
    soi->garderAbonnement(source->ajouterEcouteur([faible, generation](const V*, const V&) {
        auto n = faible.lock();
        if (n && n->generation() == generation) n->invalider();
    }));
    return valeur;
}

template <class P> const auto& Ref::lire(const P& p) const {
    return noeudVivant()->conteneur()->lire(p);
}

template <class P> auto& Ref::notifier(const P& p) const {
    return noeudVivant()->conteneur()->notifier(p);
}

template <class P, class F> void Ref::ecouter(const P& p, F rappel) const {
    auto soi = noeudVivant();
    soi->garderAbonnement(soi->conteneur()->ecouter(p, std::move(rappel)));
}

template <class P> void Ref::invalider(const P& p) const {
    noeudVivant()->conteneur()->invalider(p);
}

template <class P> auto Ref::attendre(const P& p) const {
    return noeudVivant()->conteneur()->attendre(p);
}

} // namespace moteur
