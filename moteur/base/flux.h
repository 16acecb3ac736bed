// A broadcast stream of values on one thread: every listener gets every value emitted while it
// listens; a listener stops when its `Abonnement` is destroyed or cancelled.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace moteur {

// Ownership of one subscription: cancels it when destroyed. Cancelling is safe at any time, also
// inside the listener itself, during an emission, and after the stream is gone.
class Abonnement {
public:
    Abonnement() = default;
    explicit Abonnement(std::function<void()> annulation) : m_annulation(std::move(annulation)) {}
    Abonnement(const Abonnement&) = delete;
    Abonnement& operator=(const Abonnement&) = delete;
    Abonnement(Abonnement&& autre) noexcept : m_annulation(std::exchange(autre.m_annulation, {})) {}
    Abonnement& operator=(Abonnement&& autre) noexcept {
        if (this != &autre) {
            annuler();
            m_annulation = std::exchange(autre.m_annulation, {});
        }
        return *this;
    }
    ~Abonnement() { annuler(); }

    void annuler() {
        if (auto annulation = std::exchange(m_annulation, {})) annulation();
    }
    bool actif() const { return static_cast<bool>(m_annulation); }

private:
    std::function<void()> m_annulation;
};

// Not thread-safe: emit, listen and cancel on the thread that owns the stream. A listener added
// during an emission gets the next value, not the current one; a listener cancelled during an
// emission is not called any more, not even for the current value.
template <typename T> class Flux {
public:
    using Rappel = std::function<void(const T&)>;

    Flux() : m_etat(std::make_shared<Etat>()) {}
    Flux(const Flux&) = delete;
    Flux& operator=(const Flux&) = delete;
    ~Flux() {
        for (auto& ecouteur : m_etat->ecouteurs)
            ecouteur->actif = false;
    }

    [[nodiscard]] Abonnement ecouter(Rappel rappel) {
        auto ecouteur = std::make_shared<Ecouteur>(Ecouteur{std::move(rappel), true});
        m_etat->ecouteurs.push_back(ecouteur);
        std::weak_ptr<Etat> etat = m_etat;
        std::weak_ptr<Ecouteur> faible = ecouteur;
        return Abonnement([etat, faible] {
            auto e = faible.lock();
            if (!e) return;
            e->actif = false;
            if (auto vivant = etat.lock()) vivant->retirer(e.get());
        });
    }

    // Calls every current listener in subscription order. The stream may be destroyed by a listener.
    void emettre(const T& valeur) {
        auto etat = m_etat; // keeps the list alive if a listener destroys the stream
        const auto instantane = etat->ecouteurs;
        for (const auto& ecouteur : instantane) {
            if (ecouteur->actif) ecouteur->rappel(valeur);
        }
    }

    std::size_t nombreEcouteurs() const { return m_etat->ecouteurs.size(); }

private:
    struct Ecouteur {
        Rappel rappel;
        bool actif;
    };
    struct Etat {
        std::vector<std::shared_ptr<Ecouteur>> ecouteurs;
        void retirer(const Ecouteur* e) {
            std::erase_if(ecouteurs, [e](const auto& x) { return x.get() == e; });
        }
    };
    std::shared_ptr<Etat> m_etat;
};

} // namespace moteur
