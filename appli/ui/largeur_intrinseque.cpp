/*
 * Lays out one child with a width fixed to the child's maximum intrinsic width, clamped into the
 * incoming constraints, then takes the child's size. Dry sizing uses the same tightened
 * constraints, so measuring and laying out agree. With no child, the smallest allowed size is
 * used.
 */
#include "ui/largeur_intrinseque.h"

namespace kit {

moteur::Contraintes RenduLargeurIntrinseque::resserrer(const moteur::Contraintes& c) {
    // A width that is already tight cannot change, so the child is not asked for its intrinsic
    // width.
    if (!m_enfant || c.serreeEnLargeur()) return c;
    const double l = m_enfant->largeurMaxIntrinseque(c.maxHauteur);
    return c.resserrer(&l, nullptr);
}

void RenduLargeurIntrinseque::executerMiseEnPage() {
    if (!m_enfant) {
        definirTaille(contraintes().plusPetite());
        return;
    }
    m_enfant->mettreEnPage(resserrer(contraintes()), true);
    definirTaille(m_enfant->taille());
}

moteur::Taille RenduLargeurIntrinseque::calculerTailleSeche(const moteur::Contraintes& c) {
    return m_enfant ? m_enfant->tailleSeche(resserrer(c)) : c.plusPetite();
}

} // namespace kit
