// The listener box: it takes part in hit testing with a behaviour and hands pointer-downs and wheel
// events to its target (a gesture detector's state).
#pragma once

#include "moteur/gestes/evenement.h"
#include "moteur/rendu/enfants.h"

namespace moteur {

class GestionnaireGestes;

// defer: hit only where the child is; opaque: hit anywhere in the box and hides what lies behind;
// translucent: hit anywhere in the box and lets what lies behind be hit too; ignore: never hit,
// nor its child.
enum class Comportement { differer, opaque, translucide, ignorer };

class CibleEcouteur {
public:
    virtual ~CibleEcouteur() = default;
    virtual void surPointeurBas(const EvenementPointeur& e, GestionnaireGestes& g, RenduBoite* boite) = 0;
    // Answers whether it took the wheel event.
    virtual bool surMolette(const EvenementPointeur& e) { return false; }
};

class RenduEcouteur : public RenduBoiteEnfant {
public:
    explicit RenduEcouteur(Comportement c = Comportement::differer) : m_comportement(c) {}
    void definirComportement(Comportement c) { m_comportement = c; } // hit testing reads it live
    CibleEcouteur* cible = nullptr;
    bool testerImpact(ResultatImpact& r, Decalage p) override;

private:
    Comportement m_comportement;
};

} // namespace moteur
