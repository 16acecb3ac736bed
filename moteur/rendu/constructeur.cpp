#include "moteur/rendu/constructeur.h"

namespace moteur {

void RenduConstructeur::marquerAReconstruire() {
    m_aReconstruire = true;
    marquerMiseEnPage();
}

void RenduConstructeur::executerMiseEnPage() {
    if (rappel && (m_aReconstruire || m_dernieres != contraintes())) {
        m_dernieres = contraintes();
        m_aReconstruire = false;
        rappel(contraintes());
    }
    RenduBoiteEnfant::executerMiseEnPage();
}

} // namespace moteur
