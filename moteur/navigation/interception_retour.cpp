/*
 * Registers, with the enclosing navigator, an interception tied to this element's route. When back
 * is pressed, intercepter answers false if the state is gone or the element is inactive; otherwise
 * it calls surRetour and reports that back was handled.
 */
#include "moteur/navigation/interception_retour.h"

#include "moteur/navigation/navigateur.h"

namespace moteur {

namespace {

class EtatInterception : public StateDe<InterceptionRetour> {
public:
    void initialiser() override {
        // With no navigator above, nothing is registered, and back is never caught.
        EtatNavigateur* navigateur = Navigateur::chercher(contexte());
        if (!navigateur) return;
        m_inscription = std::make_shared<InterceptionInscrite>();
        m_inscription->route = Route::de(contexte());
        // The guard makes the call answer false once the state is gone.
        m_inscription->intercepter = [this, g = garde()] {
            if (!g || !element().actif) return false;
            // A copy: the call may rebuild this element.
            const std::function<void()> f = element().surRetour;
            if (f) f();
            return true;
        };
        navigateur->inscrire(m_inscription);
    }
    void liberer() override { m_inscription.reset(); }
    PtrElement construire(Contexte&) override { return element().enfant; }

private:
    std::shared_ptr<InterceptionInscrite> m_inscription;
};

} // namespace

std::unique_ptr<State> InterceptionRetour::creerEtat() const {
    return std::make_unique<EtatInterception>();
}

} // namespace moteur
