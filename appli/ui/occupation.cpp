#include "ui/occupation.h"

#include "moteur/execution/a_la_fin.h"
#include "moteur/execution/erreurs.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"

#include <stdexcept>

using namespace moteur;

namespace {
int actionsOccupationEnCours = 0;
}

int Occupation::enCours() {
    return actionsOccupationEnCours;
}

bool Occupation::lancer(Action action) {
    if (m_active || !m_ecran.monte() || !action) return false;
    m_active = true;
    m_ecran.modifier();
    moteur::lancer(executer(std::move(action)));
    return true;
}

QCoro::Task<> Occupation::executer(Action action) {
    ++actionsOccupationEnCours;
    const ALaFin fin([] { --actionsOccupationEnCours; });
    const Garde garde = m_ecran.garde();
    // The screen's state container hears a failure (the application shows it as an error toast);
    // once the screen is gone, or with no container above it, the engine's hook does.
    Conteneur* conteneur = nullptr;
    try {
        conteneur = &PorteeEtat::de(m_ecran.contexte());
    } catch (const std::logic_error&) {
    }
    try {
        co_await [&] {
            const PorteeGarde portee(garde);
            return action();
        }();
    } catch (...) {
        if (conteneur && garde) {
            conteneur->signalerErreur(std::current_exception());
        } else {
            moteur::signalerErreur(std::current_exception());
        }
    }
    // The screen may be gone with this guard: nothing of it is touched then.
    if (!garde) co_return;
    m_active = false;
    m_ecran.modifier();
}

namespace {

class EtatAvecOccupation : public StateDe<AvecOccupation> {
public:
    PtrElement construire(Contexte& ctx) override { return element().construire(ctx, m_occupation); }

private:
    Occupation m_occupation{*this};
};

} // namespace

std::unique_ptr<State> AvecOccupation::creerEtat() const {
    return std::make_unique<EtatAvecOccupation>();
}
