/*
 * Drives a progress between 0 and 1 on a Cadenceur. lancerVers records the start and the target
 * and then starts the ticker; tic turns the elapsed time into progress and stops at the target;
 * definirProgression jumps without ticking. Values go out on one stream and statuses on another,
 * and changerStatut emits only real changes.
 */
#include "moteur/animation/controleur.h"

#include <algorithm>
#include <cmath>

namespace moteur {

ControleurAnimation::ControleurAnimation(Duree duree, Courbe courbe, double depart)
    : m_duree(duree), m_courbe(courbe), m_progression(std::clamp(depart, 0.0, 1.0)),
      m_statut(m_progression >= 1 ? StatutAnimation::termine : StatutAnimation::arrete),
      m_cadenceur([this](Duree e) { tic(e); }) {}

void ControleurAnimation::enAvant() {
    lancerVers(1);
}

void ControleurAnimation::enArriere() {
    lancerVers(0);
}

void ControleurAnimation::lancerVers(double cible) {
    m_cadenceur.arreter();
    m_depart = m_progression;
    m_cible = cible;
    // A non-positive duration, or a controller already at its target, jumps instead of ticking,
    // which also keeps tic from dividing by zero.
    if (m_duree.count() <= 0 || m_progression == cible) {
        definirProgression(cible);
        return;
    }
    changerStatut(cible == 1 ? StatutAnimation::enAvant : StatutAnimation::enArriere);
    m_cadenceur.demarrer();
}

void ControleurAnimation::tic(Duree ecoule) {
    // Time counts from where this run began: with a duration of 200, a forward start at 0.25 and
    // 100 elapsed gives min(1, 0.25 + 0.5) = 0.75.
    const double parcours = double(ecoule.count()) / double(m_duree.count());
    const double p =
        m_cible > m_depart ? std::min(m_cible, m_depart + parcours) : std::max(m_cible, m_depart - parcours);
    if (p == m_cible) m_cadenceur.arreter();
    if (p == m_progression && p != m_cible) return; // a frame that came before any time passed
    m_progression = p;
    // A listener may destroy the controller during the emission; the guard then ends the method
    // before any member is touched.
    const Garde vivant = m_vie.garde();
    m_valeurs.emettre(m_progression);
    if (!vivant) return;
    if (p == m_cible) changerStatut(m_cible == 1 ? StatutAnimation::termine : StatutAnimation::arrete);
}

void ControleurAnimation::arreter() {
    m_cadenceur.arreter();
    if (enCours()) changerStatut(m_progression >= 1 ? StatutAnimation::termine : StatutAnimation::arrete);
}

void ControleurAnimation::definirProgression(double p) {
    m_cadenceur.arreter();
    p = std::clamp(p, 0.0, 1.0);
    const bool change = p != m_progression;
    m_progression = p;
    if (change) m_valeurs.emettre(m_progression);
    changerStatut(p >= 1 ? StatutAnimation::termine : StatutAnimation::arrete);
}

void ControleurAnimation::changerStatut(StatutAnimation s) {
    if (s == m_statut) return;
    m_statut = s;
    m_statuts.emettre(s);
}

Abonnement ControleurAnimation::ecouter(std::function<void()> f) {
    return m_valeurs.ecouter([f = std::move(f)](const double&) { f(); });
}

Abonnement ControleurAnimation::ecouterStatut(std::function<void(StatutAnimation)> f) {
    return m_statuts.ecouter([f = std::move(f)](const StatutAnimation& s) { f(s); });
}

} // namespace moteur
