#include "moteur/animation/cadenceur.h"

namespace moteur {

void Cadenceur::demarrer() {
    m_debut = Horloge::courante().monotoneMs();
    m_minuterie = Minuterie(
        intervalle, [this] { m_rappel(Duree(Horloge::courante().monotoneMs() - m_debut)); }, true);
}

} // namespace moteur
