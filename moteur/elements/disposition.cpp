/*
 * Maps each one-child layout element to its render object. creerRendu builds it from the element's
 * fields, and mettreAJourRendu copies the same fields onto an existing one when an element of the
 * same type and key replaces it. BoiteTaillee reuses the constrained box and turns its sizes into
 * constraints.
 */
#include "moteur/elements/disposition.h"

#include "moteur/elements/vide.h"
#include "moteur/rendu/boites.h"

namespace moteur {

namespace {
class RenduVide : public RenduBoite {};
class RenduRemplisseur : public RenduBoite {
protected:
    // With no child to measure, the size comes from the constraints alone.
    Taille calculerTailleSeche(const Contraintes& c) override { return c.plusGrande(); }
};
// Only the given dimensions are passed on, so a width of 40 with no height passes just the width.
// The pointers aim into the by-value parameters and last only for this call.
Contraintes pourTailles(std::optional<double> l, std::optional<double> h) {
    return Contraintes::serreesPour(l ? &*l : nullptr, h ? &*h : nullptr);
}
} // namespace

std::unique_ptr<RenduBoite> Vide::creerRendu() const {
    return std::make_unique<RenduVide>();
}
std::unique_ptr<RenduBoite> Remplisseur::creerRendu() const {
    return std::make_unique<RenduRemplisseur>();
}

std::unique_ptr<RenduBoite> Rembourrage::creerRendu() const {
    return std::make_unique<RenduRembourrage>(marges);
}
// Called with a render object of this element's own type, hence the static cast.
void Rembourrage::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduRembourrage&>(r).definirMarges(marges);
}

std::unique_ptr<RenduBoite> Aligner::creerRendu() const {
    return std::make_unique<RenduAlignement>(alignement);
}
void Aligner::mettreAJourRendu(RenduBoite& r) const {
    auto& a = static_cast<RenduAlignement&>(r);
    a.definirAlignement(alignement);
    a.definirFacteurs(facteurLargeur, facteurHauteur);
}

std::unique_ptr<RenduBoite> BoiteContrainte::creerRendu() const {
    return std::make_unique<RenduBoiteContrainte>(contraintes);
}
void BoiteContrainte::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduBoiteContrainte&>(r).definirContraintes(contraintes);
}

std::unique_ptr<RenduBoite> BoiteTaillee::creerRendu() const {
    return std::make_unique<RenduBoiteContrainte>(pourTailles(largeur, hauteur));
}
void BoiteTaillee::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduBoiteContrainte&>(r).definirContraintes(pourTailles(largeur, hauteur));
}

std::unique_ptr<RenduBoite> BoiteLimitee::creerRendu() const {
    return std::make_unique<RenduBoiteLimitee>(maxLargeur, maxHauteur);
}
void BoiteLimitee::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduBoiteLimitee&>(r).definirLimites(maxLargeur, maxHauteur);
}

std::unique_ptr<RenduBoite> HauteurIntrinseque::creerRendu() const {
    return std::make_unique<RenduHauteurIntrinseque>();
}

} // namespace moteur
