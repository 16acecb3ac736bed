// Elements built by a function: `Constructeur` at build time, `ConstructeurMiseEnPage` at layout
// time with the constraints actually offered (the maximum width for responsive screens).
#pragma once

#include "moteur/base/contraintes.h"
#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"

#include <functional>

namespace moteur {

class Constructeur : public ElementSansEtat {
public:
    explicit Constructeur(std::function<PtrElement(Contexte&)> f, Cle cle = {})
        : ElementSansEtat(std::move(cle)), f(std::move(f)) {}
    PtrElement construire(Contexte& ctx) const override { return f(ctx); }
    std::function<PtrElement(Contexte&)> f;
};

class ConstructeurMiseEnPage : public ElementRenduEnfant {
public:
    explicit ConstructeurMiseEnPage(std::function<PtrElement(Contexte&, const Contraintes&)> f, Cle cle = {})
        : ElementRenduEnfant(nullptr, std::move(cle)), f(std::move(f)) {}
    std::unique_ptr<Noeud> creerNoeud() const override;
    std::unique_ptr<RenduBoite> creerRendu() const override;
    std::function<PtrElement(Contexte&, const Contraintes&)> f;
};

} // namespace moteur
