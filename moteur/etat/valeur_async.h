// The state of an asynchronous provider: loading, error or data. A value loading again, or an
// error after a reload, keeps the previous data (and a reload keeps the previous error), so that a
// screen keeps showing what it had until the new outcome arrives.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace moteur {

enum class PhaseAsync { chargement, erreur, donnee };

template <typename T> class ValeurAsync {
public:
    ValeurAsync() = default; // loading, nothing kept

    static ValeurAsync chargement() { return {}; }
    static ValeurAsync donnee(T valeur) {
        ValeurAsync v;
        v.m_phase = PhaseAsync::donnee;
        v.m_donnee = std::make_shared<const T>(std::move(valeur));
        return v;
    }
    // `message` defaults to the exception's what(), or "Erreur inconnue" for a non-standard one.
    static ValeurAsync erreur(std::exception_ptr erreur, std::string message = {}) {
        ValeurAsync v;
        v.m_phase = PhaseAsync::erreur;
        v.m_erreur = erreur;
        v.m_message = message.empty() ? messageDe(erreur) : std::move(message);
        return v;
    }

    // This value loading again: data and error kept as the previous outcome.
    ValeurAsync rechargement() const {
        ValeurAsync v = *this;
        v.m_phase = PhaseAsync::chargement;
        return v;
    }
    // An error that keeps the data of `precedent` (current or kept) when it has none of its own.
    ValeurAsync avecPrecedent(const ValeurAsync& precedent) const {
        ValeurAsync v = *this;
        if (!v.m_donnee && v.m_phase != PhaseAsync::donnee) v.m_donnee = precedent.m_donnee;
        return v;
    }

    PhaseAsync phase() const { return m_phase; }
    bool enChargement() const { return m_phase == PhaseAsync::chargement; }
    bool estErreur() const { return m_phase == PhaseAsync::erreur; }
    bool estDonnee() const { return m_phase == PhaseAsync::donnee; }

    // The data: current, or kept while loading again and after an error; null when there is none.
    const T* donnee() const { return m_donnee.get(); }
    // The same, shared: whoever holds it keeps the data alive.
    const std::shared_ptr<const T>& donneePartagee() const { return m_donnee; }
    // The failure: current, or kept while loading again after it; null when there is none.
    std::exception_ptr erreur() const { return m_erreur; }
    const std::string& messageErreur() const { return m_message; }

private:
    static std::string messageDe(std::exception_ptr e) {
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            return x.what();
        } catch (...) {
        }
        return "Erreur inconnue";
    }

    PhaseAsync m_phase = PhaseAsync::chargement;
    std::shared_ptr<const T> m_donnee;
    std::exception_ptr m_erreur;
    std::string m_message;
};

} // namespace moteur
