/*
 * Puts a state container in the element tree. EtatPortee either creates its own Conteneur, which
 * schedules through OrdonnanceurMicrotaches, or passes on an external one, and publishes it
 * through ConteneurHerite. EtatConsommateur creates one Surveillant on that container at its first
 * build, restarts it before each call of its function and stops it on release.
 */
#include "moteur/navigation/portee_etat.h"

#include "moteur/elements/herite.h"
#include "moteur/execution/microtaches.h"

#include <stdexcept>

namespace moteur {

void OrdonnanceurMicrotaches::planifier(std::function<void()> tache) {
    // The guard from m_vie is checked when the task runs, not when it is queued.
    microtaches::planifier([vie = m_vie.garde(), tache = std::move(tache)] {
        if (vie) tache();
    });
}

namespace {

class ConteneurHerite : public ElementHerite {
public:
    ConteneurHerite(Conteneur* conteneur, PtrElement enfant)
        : ElementHerite(std::move(enfant)), conteneur(conteneur) {}
    bool doitNotifier(const ElementHerite& ancien) const override {
        return static_cast<const ConteneurHerite&>(ancien).conteneur != conteneur;
    }
    Conteneur* conteneur;
};

class EtatPortee : public StateDe<PorteeEtat> {
public:
    void initialiser() override {
        // An external container is neither created nor released by this scope; only the owned one
        // is liberer'd.
        if (!element().externe) {
            m_ordonnanceur = std::make_unique<OrdonnanceurMicrotaches>();
            m_propre = std::make_unique<Conteneur>(*m_ordonnanceur);
        }
    }
    void liberer() override {
        if (m_propre) m_propre->liberer();
    }
    PtrElement construire(Contexte&) override {
        // Switching between an external and an owned container changes the pointer published, and
        // ConteneurHerite then notifies dependents.
        Conteneur* c = element().externe ? element().externe : m_propre.get();
        return cree<ConteneurHerite>(c, element().enfant);
    }

private:
    // Declared first: destroyed after the container that schedules on it.
    std::unique_ptr<OrdonnanceurMicrotaches> m_ordonnanceur;
    std::unique_ptr<Conteneur> m_propre;
};

class EtatConsommateur : public StateDe<Consommateur> {
public:
    void liberer() override {
        if (m_surveillant) m_surveillant->arreter();
    }
    PtrElement construire(Contexte& ctx) override {
        // Created at the first build, since finding the container needs a context; the same
        // Surveillant is reused afterwards.
        if (!m_surveillant)
            m_surveillant = std::make_unique<Surveillant>(PorteeEtat::de(ctx), [this] { modifier(); });
        // Restarted before f runs, so what f reads during this build is what is watched.
        m_surveillant->commencer();
        return element().f(ctx, *m_surveillant);
    }

private:
    std::unique_ptr<Surveillant> m_surveillant;
};

} // namespace

std::unique_ptr<State> PorteeEtat::creerEtat() const {
    return std::make_unique<EtatPortee>();
}

Conteneur& PorteeEtat::de(Contexte& ctx) {
    if (auto h = ctx.chercher<ConteneurHerite>(); h && h->conteneur) return *h->conteneur;
    throw std::logic_error("aucun conteneur d’état au-dessus de cet élément");
}

std::unique_ptr<State> Consommateur::creerEtat() const {
    return std::make_unique<EtatConsommateur>();
}

} // namespace moteur
