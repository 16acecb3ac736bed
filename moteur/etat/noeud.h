// Internal: the live instance of one provider (or one family member) inside a container. Holds the
// value, its listeners, the subscriptions and disposal callbacks of the current build.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/etat/attente.h"
#include "moteur/etat/erreur_etat.h"
#include "moteur/etat/ref.h"
#include "moteur/etat/valeur_async.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace moteur::detail {

template <class T> bool differe(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
        return !(a == b);
    } else {
        return true;
    }
}

class NoeudBase : public std::enable_shared_from_this<NoeudBase> {
public:
    NoeudBase(Conteneur& conteneur, bool autoDisposition)
        : m_conteneur(&conteneur), m_autoDisposition(autoDisposition) {}
    NoeudBase(const NoeudBase&) = delete;
    NoeudBase& operator=(const NoeudBase&) = delete;
    virtual ~NoeudBase() = default;

    Conteneur* conteneur() const { return m_conteneur; }
    std::uint64_t generation() const { return m_generation; }
    std::uint64_t sequence() const { return m_sequence; }
    bool libere() const { return m_libere; }

    // Builds the value when it is missing or invalidated. Throws what the build throws.
    void assurerConstruit();
    // Ends the current build (disposal callbacks, subscriptions); the value is rebuilt on the next
    // read, or after the current step when someone listens.
    void invalider();
    // First phase of disposal: ends the build, settles waiters, detaches from the container.
    void liberer();
    // Second phase of disposal: destroys the value (and the notifier).
    virtual void detruireValeur() = 0;

    void ajouterSurDisposition(std::function<void()> rappel);
    void garderAbonnement(Abonnement abonnement);
    void signalerErreur(std::exception_ptr erreur) const;
    // The container's count of asynchronous builds still running (see Conteneur).
    std::shared_ptr<int> compteurConstructions() const;
    // Checks, after the current step, whether an auto-dispose provider has lost its last listener.
    void planifierVerification();

    // Set by the container: removes this node from its table.
    std::function<void()> detacher;

protected:
    virtual void construire(Ref ref) = 0;
    virtual void avantLiberation() {}
    void ecouteurAjoute() { ++m_nombreEcouteurs; }
    void ecouteurRetire();

private:
    void terminerConstruction();
    void planifierReconstruction();

    Conteneur* m_conteneur;
    bool m_autoDisposition;
    std::uint64_t m_generation = 0;
    std::uint64_t m_sequence = 0;
    bool m_sale = true;
    bool m_libere = false;
    bool m_enConstruction = false;
    bool m_reconstructionPlanifiee = false;
    bool m_verificationPlanifiee = false;
    std::size_t m_nombreEcouteurs = 0;
    std::vector<std::function<void()>> m_surDisposition;
    std::vector<Abonnement> m_abonnements;
};

// A node whose value has type V, with typed listeners told (previous value or null, new value).
template <class V> class NoeudValeur : public NoeudBase {
public:
    using Valeur = V;
    using Rappel = std::function<void(const V* ancien, const V& nouveau)>;
    using NoeudBase::NoeudBase;

    const V& valeur() {
        assurerConstruit();
        if (!m_valeur) throw ErreurEtat("fournisseur sans valeur");
        return *m_valeur;
    }
    const V* valeurActuelle() const { return m_valeur ? &*m_valeur : nullptr; }

    // `fin` is called instead of `rappel` once, if the node is disposed while this listener lives.
    Abonnement ajouterEcouteur(Rappel rappel, std::function<void()> fin = {}) {
        auto ecouteur = std::make_shared<Ecouteur>(Ecouteur{std::move(rappel), std::move(fin), true});
        m_ecouteurs.push_back(ecouteur);
        ecouteurAjoute();
        std::weak_ptr<NoeudBase> faibleNoeud = weak_from_this();
        std::weak_ptr<Ecouteur> faible = ecouteur;
        return Abonnement([faibleNoeud, faible] {
            auto e = faible.lock();
            if (!e || !e->actif) return;
            e->actif = false;
            auto noeud = std::static_pointer_cast<NoeudValeur>(faibleNoeud.lock());
            if (!noeud) return;
            std::erase_if(noeud->m_ecouteurs, [&](const auto& x) { return x == e; });
            noeud->ecouteurRetire();
        });
    }

    // Replaces the value; tells the listeners when `notifier` is true. A listener's exception goes
    // to the error handler and the other listeners still run.
    void publier(V nouveau, bool notifier) {
        std::optional<V> ancien = std::move(m_valeur);
        m_valeur.emplace(std::move(nouveau));
        if (!notifier || libere() || m_ecouteurs.empty()) return;
        auto garde = shared_from_this();
        const auto instantane = m_ecouteurs;
        for (const auto& e : instantane) {
            if (!e->actif || libere() || !m_valeur) continue;
            try {
                e->rappel(ancien ? &*ancien : nullptr, *m_valeur);
            } catch (...) {
                signalerErreur(std::current_exception());
            }
        }
    }

    void detruireValeur() override { m_valeur.reset(); }

protected:
    void avantLiberation() override {
        auto liste = std::exchange(m_ecouteurs, {});
        for (auto& e : liste) {
            const bool actif = std::exchange(e->actif, false);
            if (!actif || !e->fin) continue;
            try {
                e->fin();
            } catch (...) {
                signalerErreur(std::current_exception());
            }
        }
    }

    std::optional<V> m_valeur;

private:
    struct Ecouteur {
        Rappel rappel;
        std::function<void()> fin;
        bool actif;
    };
    std::vector<std::shared_ptr<Ecouteur>> m_ecouteurs;
};

// A node whose value is a ValeurAsync<T>: async builds, async notifiers and streams.
template <class T> class NoeudValeurAsync : public NoeudValeur<ValeurAsync<T>> {
public:
    using Donnee = T;
    using NoeudValeur<ValeurAsync<T>>::NoeudValeur;

    // Replaces the state by hand; a build still in flight will not publish over it.
    void poserEtat(ValeurAsync<T> valeur) {
        ++m_jeton;
        this->publier(std::move(valeur), true);
    }

    // The data once the node is no longer loading; rethrows its error; throws ErreurEtat when the
    // node is disposed first. While waiting the node counts as listened to.
    static QCoro::Task<T> attendre(std::shared_ptr<NoeudValeurAsync> noeud) {
        auto attente = std::make_shared<Attente<ValeurAsync<T>>>();
        {
            const ValeurAsync<T>& actuelle = noeud->valeur();
            if (!actuelle.enChargement()) {
                attente->tenir(actuelle);
            } else {
                attente->source = noeud->ajouterEcouteur(
                    [attente](const ValeurAsync<T>*, const ValeurAsync<T>& v) {
                        if (!v.enChargement()) attente->tenir(v);
                    },
                    [attente] {
                        attente->rompre(std::make_exception_ptr(ErreurEtat("fournisseur libéré")));
                    });
            }
            noeud.reset();
        }
        ValeurAsync<T> resultat = co_await *attente;
        if (resultat.estErreur()) std::rethrow_exception(resultat.erreur());
        co_return *resultat.donnee();
    }

protected:
    std::uint64_t m_jeton = 0;
};

} // namespace moteur::detail
