/*
 * The detector's state owns four recognisers (tap, free drag, vertical drag, horizontal drag) and
 * builds a listener box that points back to it. At pointer-down the box hands the event to
 * `surPointeurBas`, which adds the pointer only to the recognisers whose element callbacks are
 * set. Those recognisers then compete in the pointer's arena. Their callbacks are wired once in
 * `initialiser`, and each one reads `element()` when it runs, so a rebuilt element with new
 * callbacks is used without rewiring.
 */
#include "moteur/gestes/detecteur.h"

#include "moteur/gestes/reconnaisseurs.h"

namespace moteur {

std::unique_ptr<RenduBoite> Ecouteur::creerRendu() const {
    // A new box copies the target and the behaviour.
    auto r = std::make_unique<RenduEcouteur>(comportement);
    r->cible = cible;
    return r;
}

void Ecouteur::mettreAJourRendu(RenduBoite& r) const {
    auto& e = static_cast<RenduEcouteur&>(r);
    // An existing box takes the current target and behaviour in place, so it is not rebuilt.
    e.cible = cible;
    e.definirComportement(comportement);
}

namespace {

class EtatDetecteur : public StateDe<DetecteurGestes>, public CibleEcouteur {
public:
    void initialiser() override {
        // The lambdas capture the state and look up the element's callback at each call, so an
        // empty callback is skipped there too.
        m_tape.surBas = [this](Decalage l) {
            if (element().surTapeBas) element().surTapeBas(l);
        };
        m_tape.surHaut = [this](Decalage l) {
            if (element().surTapeHaut) element().surTapeHaut(l);
        };
        m_tape.surTape = [this] {
            if (element().surTape) element().surTape();
        };
        m_tape.surAnnulation = [this] {
            if (element().surTapeAnnulee) element().surTapeAnnulee();
        };
        m_libre.surDebut = [this](Decalage g) {
            if (element().surGlisserDebut) element().surGlisserDebut(g);
        };
        m_libre.surMiseAJour = [this](Decalage d, Decalage g) {
            if (element().surGlisser) element().surGlisser(d, g);
        };
        m_libre.surFin = [this] {
            if (element().surGlisserFin) element().surGlisserFin();
        };
        m_libre.surAnnulation = [this] {
            if (element().surGlisserAnnule) element().surGlisserAnnule();
        };
        // Only `dy` is passed on, and the global position is dropped. The recogniser has already
        // zeroed `dx` for this axis.
        m_vertical.surMiseAJour = [this](Decalage d, Decalage) {
            if (element().surGlisserVertical) element().surGlisserVertical(d.dy);
        };
        m_vertical.surFin = [this] {
            if (element().surGlisserVerticalFin) element().surGlisserVerticalFin();
        };
        // Only `dx` is passed on, for the same reason.
        m_horizontal.surMiseAJour = [this](Decalage d, Decalage) {
            if (element().surGlisserHorizontal) element().surGlisserHorizontal(d.dx);
        };
        m_horizontal.surFin = [this] {
            if (element().surGlisserHorizontalFin) element().surGlisserHorizontalFin();
        };
    }

    PtrElement construire(Contexte&) override {
        // The state itself is the box's target, and the box wraps the element's child.
        return cree<Ecouteur>(this, element().comportement, element().enfant);
    }

    void surPointeurBas(const EvenementPointeur& e, GestionnaireGestes& g, RenduBoite* boite) override {
        const DetecteurGestes& d = element();
        // A recogniser joins only when one of its callbacks is set, so a detector with only
        // `surTape` never competes with drags. The tap joins first, which makes it the first
        // member and the winner of a sweep where nobody claimed.
        if (d.surTapeBas || d.surTapeHaut || d.surTape || d.surTapeAnnulee)
            m_tape.ajouterPointeur(e, g, boite);
        if (d.surGlisserDebut || d.surGlisser || d.surGlisserFin) m_libre.ajouterPointeur(e, g, boite);
        if (d.surGlisserVertical) m_vertical.ajouterPointeur(e, g, boite);
        if (d.surGlisserHorizontal) m_horizontal.ajouterPointeur(e, g, boite);
    }

    bool surMolette(const EvenementPointeur& e) override {
        // It answers false when there is no wheel callback, so the router goes on to the next
        // listener.
        return element().surMolette && element().surMolette(e.defilement);
    }

private:
    ReconnaisseurTape m_tape;
    ReconnaisseurGlissement m_libre{AxeGlissement::libre};
    ReconnaisseurGlissement m_vertical{AxeGlissement::vertical};
    ReconnaisseurGlissement m_horizontal{AxeGlissement::horizontal};
};

} // namespace

std::unique_ptr<State> DetecteurGestes::creerEtat() const {
    // Each element instance gets a fresh state, with its recognisers set up in `initialiser`.
    return std::make_unique<EtatDetecteur>();
}

std::shared_ptr<const DetecteurGestes> tape(PtrElement enfant, std::function<void()> surTape,
                                            Comportement c) {
    auto d = std::make_shared<DetecteurGestes>(std::move(enfant));
    d->surTape = std::move(surTape);
    // The default behaviour here is opaque, unlike the element's default of defer, so the whole
    // box takes taps.
    d->comportement = c;
    return d;
}

} // namespace moteur
