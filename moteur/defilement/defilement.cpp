/*
 * Builds a scroll view as a gesture detector around a viewport element: drags along the axis and
 * wheel input call defilerDe on one controller, which the viewport render box also receives. The
 * state takes the element's controller when one is given, else one it creates once and keeps
 * across rebuilds, so the position survives rebuilding.
 */
#include "moteur/defilement/defilement.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/vue_defilement.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/gestes/detecteur.h"

namespace moteur {

namespace {

class VueDefilement : public ElementRenduEnfant {
public:
    VueDefilement(Axe axe, bool auMoins, std::shared_ptr<ControleurDefilement> c, PtrElement enfant)
        : ElementRenduEnfant(std::move(enfant)), axe(axe), auMoins(auMoins), controleur(std::move(c)) {}
    std::unique_ptr<RenduBoite> creerRendu() const override {
        return std::make_unique<RenduVueDefilement>(axe, controleur);
    }
    // Sets axis, auMoins and controller on every update, so a new controller or axis reaches a
    // render box that already exists.
    void mettreAJourRendu(RenduBoite& r) const override {
        auto& v = static_cast<RenduVueDefilement&>(r);
        v.definirAxe(axe);
        v.definirAuMoinsLaVue(auMoins);
        v.definirControleur(controleur);
    }
    Axe axe;
    bool auMoins;
    std::shared_ptr<ControleurDefilement> controleur;
};

class EtatDefilement : public StateDe<DefilementSimple> {
public:
    PtrElement construire(Contexte&) override {
        const DefilementSimple& e = element();
        std::shared_ptr<ControleurDefilement> c = e.controleur ? e.controleur : propre();
        auto d = std::make_shared<DetecteurGestes>(cree<VueDefilement>(e.axe, e.auMoinsLaVue, c, e.enfant));
        // The whole view takes the wheel and the drag, gaps between its children included; what lies
        // under the view is still reached where no child is.
        d->comportement = Comportement::translucide;
        // Dragging the content one way scrolls the other.
        if (e.axe == Axe::vertical)
            d->surGlisserVertical = [c](double delta) { c->defilerDe(-delta); };
        else
            d->surGlisserHorizontal = [c](double delta) { c->defilerDe(-delta); };
        const Axe axe = e.axe;
        d->surMolette = [c, axe](Decalage m) {
            // Takes the wheel delta along the axis, falling back to the other component when that
            // one is zero, so a sideways wheel still scrolls a vertical view.
            const double v = axe == Axe::vertical ? (m.dy != 0 ? m.dy : m.dx) : (m.dx != 0 ? m.dx : m.dy);
            // Answers whether the wheel was used: false at an end, where clamping moves nothing.
            return c->defilerDe(v) != 0;
        };
        return d;
    }

private:
    // Created lazily, only when the element gives no controller.
    std::shared_ptr<ControleurDefilement> propre() {
        if (!m_controleur) m_controleur = std::make_shared<ControleurDefilement>();
        return m_controleur;
    }
    std::shared_ptr<ControleurDefilement> m_controleur;
};

} // namespace

std::unique_ptr<State> DefilementSimple::creerEtat() const {
    return std::make_unique<EtatDefilement>();
}

} // namespace moteur
