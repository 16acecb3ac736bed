/*
 * Keeps the root Navigator in step with the router. The state listens to the router and rebuilds
 * on each change, and it builds a page only when the location differs from the last one. The
 * location is passed on as the navigator's emplacement, and a change there closes the open routes.
 */
#include "moteur/navigation/vue_routeur.h"

#include "moteur/navigation/navigateur.h"

namespace moteur {

namespace {

class EtatVueRouteur : public StateDe<VueRouteur> {
public:
    void initialiser() override { suivre(); }
    void elementMisAJour(const Element& ancien) override {
        // A new router is listened to instead, and the cached page is dropped so the next build
        // makes one for its location.
        if (static_cast<const VueRouteur&>(ancien).routeur != element().routeur) {
            suivre();
            m_page.reset();
        }
    }
    void liberer() override { m_abonnement.annuler(); }
    PtrElement construire(Contexte& ctx) override {
        const std::string& lieu = element().routeur->emplacement();
        // The page is built once per location: rebuilding the view keeps the page's subtree.
        if (!m_page || lieu != m_emplacement) {
            m_emplacement = lieu;
            m_page = element().pages(ctx, lieu);
        }
        // m_emplacement rather than lieu is passed on: both are equal here.
        return cree<Navigateur>(m_page, element().dessus, m_emplacement);
    }

private:
    void suivre() {
        m_abonnement = element().routeur->ecouter([this](const std::string&) { modifier(); });
    }
    Abonnement m_abonnement;
    std::string m_emplacement;
    PtrElement m_page;
};

} // namespace

std::unique_ptr<State> VueRouteur::creerEtat() const {
    return std::make_unique<EtatVueRouteur>();
}

} // namespace moteur
