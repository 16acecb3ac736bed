#include "ui/occupation.h"

#include "ui/annonces.h"

#include "moteur/execution/lancer.h"

using namespace moteur;

bool Occupation::lancer(Action action) {
    if (m_active || !m_ecran.monte() || !action) return false;
    m_active = true;
    m_ecran.modifier();
    moteur::lancer(executer(std::move(action)));
    return true;
}

QCoro::Task<> Occupation::executer(Action action) {
    const Garde garde = m_ecran.garde();
    try {
        co_await action();
    } catch (...) {
        annonces.erreur(texteErreur(std::current_exception()));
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
