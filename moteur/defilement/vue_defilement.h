// The viewport box of a one-child scroll view: its child is laid out unbounded along the axis (at
// least as long as the viewport when asked), the box takes the child's size within its constraints
// (so a maximum height shrink-wraps it), and the child is painted and hit tested moved by the position.
#pragma once

#include "moteur/rendu/enfants.h"
#include "moteur/rendu/flex.h"

#include <memory>

namespace moteur {

class ControleurDefilement;

// What builds its content from what the viewport shows of it (a lazy list): asked after each layout
// and each move whether what it built still covers that, and laid out again when it does not.
class ContenuParesseux {
public:
    virtual ~ContenuParesseux() = default;
    virtual bool couvreLaVue() = 0;
    // The viewport goes first.
    virtual void oublierVue() = 0;
};

class RenduVueDefilement : public RenduBoiteEnfant {
public:
    RenduVueDefilement(Axe axe, std::shared_ptr<ControleurDefilement> controleur);
    ~RenduVueDefilement() override;
    void definirAxe(Axe a) {
        if (changer(m_axe, a)) marquerMiseEnPage();
    }
    void definirAuMoinsLaVue(bool v) {
        if (changer(m_auMoinsLaVue, v)) marquerMiseEnPage();
    }
    Axe axe() const { return m_axe; }
    void definirControleur(std::shared_ptr<ControleurDefilement> c);
    void transformationEnfant(const RenduBoite& enfant, QTransform& t) const override;
    // What it shows, in its own coordinates: its size, or during its layout the most the constraints
    // allow (unbounded sides reach far).
    QRectF zoneVue() const;
    void inscrire(ContenuParesseux* c);
    void desinscrire(ContenuParesseux* c);

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBase() override { return std::nullopt; }
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    Contraintes pourEnfant(const Contraintes& c) const;
    void placerContenu();
    Decalage decalageEnfant() const;
    bool deborde() const;
    Axe m_axe;
    bool m_auMoinsLaVue = false;
    bool m_debordait = false; // at the last layout: the content was clipped
    std::shared_ptr<ControleurDefilement> m_controleur;
    std::vector<ContenuParesseux*> m_paresseux;
};

} // namespace moteur
