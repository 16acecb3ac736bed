// The gesture detector element: taps (down, up, tap, cancel), an immediate drag in any direction,
// vertical and horizontal drags, and the wheel, on its child's area.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/gestes/ecouteur.h"

#include <functional>

namespace moteur {

class DetecteurGestes : public ElementAvecEtat {
public:
    explicit DetecteurGestes(PtrElement enfant, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)) {}
    std::unique_ptr<State> creerEtat() const override;

    PtrElement enfant;
    Comportement comportement = Comportement::differer;
    std::function<void(Decalage local)> surTapeBas;
    std::function<void(Decalage local)> surTapeHaut;
    std::function<void()> surTape;
    std::function<void()> surTapeAnnulee;
    // Immediate drag: claims the pointer when it goes down.
    std::function<void(Decalage global)> surGlisserDebut;
    std::function<void(Decalage delta, Decalage global)> surGlisser;
    std::function<void()> surGlisserFin;
    std::function<void()> surGlisserAnnule;
    // Drags along one axis, past the slop.
    std::function<void(double delta)> surGlisserVertical;
    std::function<void()> surGlisserVerticalFin;
    std::function<void(double delta)> surGlisserHorizontal;
    std::function<void()> surGlisserHorizontalFin;
    // Wheel: answers whether it used the event.
    std::function<bool(Decalage defilement)> surMolette;
};

// A tap target in one line: `tape(enfant, [] { ... })`.
std::shared_ptr<const DetecteurGestes> tape(PtrElement enfant, std::function<void()> surTape,
                                            Comportement c = Comportement::opaque);

// A listener box around `enfant` forwarding to `cible` (for states that drive recognisers themselves).
class Ecouteur : public ElementRenduEnfant {
public:
    Ecouteur(CibleEcouteur* cible, Comportement comportement, PtrElement enfant)
        : ElementRenduEnfant(std::move(enfant)), cible(cible), comportement(comportement) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    CibleEcouteur* cible;
    Comportement comportement;
};

} // namespace moteur
