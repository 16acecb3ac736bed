// One action at a time: a control that sends something or opens a dialog is inert from the tap
// until its action ends, so a double tap never records twice nor stacks two dialogs. The keyboard's
// Enter goes through the same guard as the button it stands for. The flag belongs to a screen's
// state (or to `AvecOccupation` where the control is built without one) and is cleared only when
// the screen is still shown once the action ends; a failure that escapes the action is an error
// toast.
#pragma once

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <functional>

class Occupation {
public:
    using Action = std::function<QCoro::Task<>()>;

    // `ecran`: the state that holds this guard, rebuilt whenever the flag changes.
    explicit Occupation(moteur::State& ecran) : m_ecran(ecran) {}
    Occupation(const Occupation&) = delete;
    Occupation& operator=(const Occupation&) = delete;

    bool active() const { return m_active; }
    // Whether the screen that holds this guard is still shown (for what runs after an action).
    moteur::Garde garde() const { return m_ecran.garde(); }
    // Runs `action` unless an action is already running; answers whether it started.
    bool lancer(Action action);
    // The handler to give a control's tap and its field's Enter alike.
    std::function<void()> sur(Action action) {
        return [this, action = std::move(action)] { lancer(action); };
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
