// One action at a time: a control that sends something or opens a dialog is inert from the tap
// until its action ends, so a double tap never records twice nor stacks two dialogs. The keyboard's
// Enter goes through the same guard as the button it stands for. The flag belongs to a screen's
// state (or to `AvecOccupation` where the control is built without one) and is cleared only when
// the screen is still shown once the action ends; a failure that escapes the action is an error
// toast. An action is a task bound to the screen: once the screen is gone it stops at its next
// resume, whatever it awaited (a dialog, a request), and its scope guards run then.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/execution/tache_liee.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>

class Occupation {
public:
    using Action = std::function<moteur::TacheLiee()>;
    // An action written as a plain task is bound as a whole: what follows it never runs once the
    // screen is gone.
    template <class F>
        requires std::same_as<std::invoke_result_t<F&>, QCoro::Task<>>
    static Action liee(F f) {
        return [f = std::move(f)]() mutable -> moteur::TacheLiee { co_await f(); };
    }

    // `ecran`: the state that holds this guard, rebuilt whenever the flag changes.
    explicit Occupation(moteur::State& ecran) : m_ecran(ecran) {}
    Occupation(const Occupation&) = delete;
    Occupation& operator=(const Occupation&) = delete;

    bool active() const { return m_active; }
    // Actions started and not yet ended, over every guard (for tests: none is left hanging once
    // what it awaited is answered or gone).
    static int enCours();
    // Whether the screen that holds this guard is still shown (for what runs after an action).
    moteur::Garde garde() const { return m_ecran.garde(); }
    // Runs `action` unless an action is already running; answers whether it started.
    bool lancer(Action action);
    template <class F>
        requires std::same_as<std::invoke_result_t<F&>, QCoro::Task<>>
    bool lancer(F f) {
        return lancer(liee(std::move(f)));
    }
    // The handler to give a control's tap and its field's Enter alike.
    std::function<void()> sur(Action action) {
        return [this, action = std::move(action)] { lancer(action); };
    }
    template <class F>
        requires std::same_as<std::invoke_result_t<F&>, QCoro::Task<>>
    std::function<void()> sur(F f) {
        return sur(liee(std::move(f)));
    }

private:
    QCoro::Task<> executer(Action action);
    moteur::State& m_ecran;
    bool m_active = false;
};

// Holds one busy flag for the controls that `construire` builds.
class AvecOccupation : public moteur::ElementAvecEtat {
public:
    using Construction = std::function<moteur::PtrElement(moteur::Contexte&, Occupation&)>;
    explicit AvecOccupation(Construction construire, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), construire(std::move(construire)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    Construction construire;
};
