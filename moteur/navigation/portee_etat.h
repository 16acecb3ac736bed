// The state container in the element tree: `PorteeEtat` puts a `Conteneur` at the root (its own,
// scheduling on the engine's microtask queue, or one given), `PorteeEtat::de(ctx)` finds it, and
// `Consommateur` builds with a `Surveillant`: what it watches during a build rebuilds it on change.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/etat/conteneur.h"
#include "moteur/etat/surveillant.h"
#include "moteur/execution/garde.h"

#include <memory>

namespace moteur {

// Tasks go to the engine's microtask queue (run before the next event and the next frame); tasks
// still queued when this object is destroyed are dropped.
class OrdonnanceurMicrotaches final : public Ordonnanceur {
public:
    void planifier(std::function<void()> tache) override;

private:
    Vie m_vie;
};

class PorteeEtat : public ElementAvecEtat {
public:
    // A container owned by the scope, disposed with it.
    explicit PorteeEtat(PtrElement enfant, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)) {}
    // `conteneur` (not owned) must outlive the scope.
    PorteeEtat(Conteneur& conteneur, PtrElement enfant, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)), externe(&conteneur) {}
    std::unique_ptr<State> creerEtat() const override;
    // The container above `ctx`; throws std::logic_error when there is none.
    static Conteneur& de(Contexte& ctx);

    PtrElement enfant;
    Conteneur* externe = nullptr;
};

// Rebuilds when a provider it watched in its last build changes, and only then.
class Consommateur : public ElementAvecEtat {
public:
    using Fonction = std::function<PtrElement(Contexte&, Surveillant&)>;
    explicit Consommateur(Fonction f, Cle cle = {}) : ElementAvecEtat(std::move(cle)), f(std::move(f)) {}
    std::unique_ptr<State> creerEtat() const override;
    Fonction f;
};

} // namespace moteur
