#include "moteur/rendu/constructeur.h"

#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"

namespace moteur {

void RenduConstructeur::marquerAReconstruire() {
    m_aReconstruire = true;
    marquerMiseEnPage();
}

void RenduConstructeur::executerMiseEnPage() {
    if (rappel && (m_aReconstruire || m_dernieres != contraintes())) {
        m_dernieres = contraintes();
        m_aReconstruire = false;
        // The child it answered for may be another one now.
        const Reponses donnees = reponsesDonnees();
        rappel(contraintes());
        revoirReponses(donnees);
    }
    RenduBoiteEnfant::executerMiseEnPage();
}

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool constructeurSelonTaille = declarerPeintSelonTaille(typeid(RenduConstructeur), true);
[[maybe_unused]] const bool constructeurPassage = declarerPassage(typeid(RenduConstructeur)); // its child where it lies
} // namespace

} // namespace moteur
