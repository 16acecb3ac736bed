// Bases of render objects with children: one child (sized like it by default) or a list.
#pragma once

#include "moteur/rendu/rendu.h"

namespace moteur {

class RenduBoiteEnfant : public RenduBoite {
public:
    ~RenduBoiteEnfant() override;
    RenduBoite* enfant() const { return m_enfant; }
    void definirEnfant(RenduBoite* e);
    void visiterEnfants(const std::function<void(RenduBoite&)>& f) const override;

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBase() override;
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override;
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool testerEnfants(ResultatImpact& r, Decalage p) override;

    RenduBoite* m_enfant = nullptr;
};

class RenduBoiteEnfants : public RenduBoite {
public:
    ~RenduBoiteEnfants() override;
    const std::vector<RenduBoite*>& enfants() const { return m_enfants; }
    // Adopts the new ones, drops the missing ones; a new order lays out again.
    void definirEnfants(const std::vector<RenduBoite*>& enfants);
    void retirerEnfant(RenduBoite* e);
    void visiterEnfants(const std::function<void(RenduBoite&)>& f) const override;

protected:
    // Default for a list: each child at its offset, hit tested from the last (topmost).
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool testerEnfants(ResultatImpact& r, Decalage p) override;
    // The first child's baseline, or the highest of all.
    std::optional<double> premiereLigneDeBase();
    std::optional<double> plusHauteLigneDeBase();

    std::vector<RenduBoite*> m_enfants;
};

} // namespace moteur
