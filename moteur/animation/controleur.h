// An animation controller: a progress from 0 to 1 run forward or in reverse over a duration on a
// ticker, eased by a curve; listeners hear every new value and every change of status. Owned by a
// state (or a route): destroying it stops it for good.
#pragma once

#include "moteur/animation/cadenceur.h"
#include "moteur/animation/courbes.h"
#include "moteur/base/flux.h"
#include "moteur/execution/garde.h"

namespace moteur {

// `arrete`: at rest at 0; `termine`: at rest at 1.
enum class StatutAnimation { arrete, enAvant, enArriere, termine };

class ControleurAnimation {
public:
    explicit ControleurAnimation(Duree duree, Courbe courbe = courbes::lineaire, double depart = 0);
    ControleurAnimation(const ControleurAnimation&) = delete;
    ControleurAnimation& operator=(const ControleurAnimation&) = delete;

    // The linear progress, and the value through the curve.
    double progression() const { return m_progression; }
    double valeur() const { return m_courbe.transformer(m_progression); }
    StatutAnimation statut() const { return m_statut; }
    bool enCours() const {
        return m_statut == StatutAnimation::enAvant || m_statut == StatutAnimation::enArriere;
    }
    Duree duree() const { return m_duree; }
    void definirDuree(Duree d) { m_duree = d; }
    void definirCourbe(Courbe c) { m_courbe = c; }

    // Run from the current progress to 1 (or 0) in the remaining part of the duration.
    void enAvant();
    void enArriere();
    // Stops where it is: `termine` at 1, `arrete` anywhere else.
    void arreter();
    // Jumps to `p` without animating.
    void definirProgression(double p);

    [[nodiscard]] Abonnement ecouter(std::function<void()> f);
    [[nodiscard]] Abonnement ecouterStatut(std::function<void(StatutAnimation)> f);

private:
    void lancerVers(double cible);
    void tic(Duree ecoule);
    void changerStatut(StatutAnimation s);

    Duree m_duree;
    Courbe m_courbe;
    double m_progression;
    double m_depart = 0, m_cible = 1;
    StatutAnimation m_statut;
    Cadenceur m_cadenceur;
    Flux<double> m_valeurs;
    Flux<StatutAnimation> m_statuts;
    Vie m_vie; // a listener may destroy the controller while it is told of a value
};

} // namespace moteur
