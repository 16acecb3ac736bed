/*
 * Builds the child of a ConstructeurMiseEnPage at layout time rather than at build time. On mount
 * the node installs a callback on its RenduConstructeur. An update or rebuild only marks that
 * render object to rebuild. Layout then calls back with the constraints it offers, and the
 * function builds the child from them.
 */
#include "moteur/elements/constructeurs.h"

#include "moteur/elements/vide.h"
#include "moteur/execution/erreurs.h"
#include "moteur/rendu/constructeur.h"

namespace moteur {

namespace {

class NoeudConstructeurMiseEnPage : public NoeudRenduEnfant {
public:
    using NoeudRenduEnfant::NoeudRenduEnfant;

    void mettreAJour(PtrElement nouveau) override {
        Noeud::mettreAJour(std::move(nouveau));
        static_cast<RenduConstructeur&>(*m_rendu).marquerAReconstruire();
    }

protected:
    void monterEnfants() override {
        static_cast<RenduConstructeur&>(*m_rendu).rappel = [this](const Contraintes& c) {
            construireAvec(c);
        };
    }
    void mettreAJourEnfants() override {}
    void construire() override { static_cast<RenduConstructeur&>(*m_rendu).marquerAReconstruire(); }

private:
    void construireAvec(const Contraintes& c) {
        PtrElement e;
        try {
            e = static_cast<const ConstructeurMiseEnPage&>(element()).f(*this, c);
        } catch (...) {
            signalerErreur(std::current_exception());
            e = cree<Vide>();
        }
        m_enfant = mettreAJourEnfant(std::move(m_enfant), std::move(e), 0);
    }
};

} // namespace

std::unique_ptr<Noeud> ConstructeurMiseEnPage::creerNoeud() const {
    return std::make_unique<NoeudConstructeurMiseEnPage>(shared_from_this());
}

std::unique_ptr<RenduBoite> ConstructeurMiseEnPage::creerRendu() const {
    return std::make_unique<RenduConstructeur>();
}

} // namespace moteur
