/*
 * Each painting element makes its render object from its fields in creerRendu, and on every update
 * pushes the same fields through that object's setters in mettreAJourRendu. The static_cast in
 * each mettreAJourRendu assumes the render object came from the same class's creerRendu. The
 * Transformation factories build a QTransform and go through cree.
 */
#include "moteur/elements/peinture.h"

namespace moteur {

std::unique_ptr<RenduBoite> BoiteDecoree::creerRendu() const {
    return std::make_unique<RenduDecore>(decoration, position);
}
void BoiteDecoree::mettreAJourRendu(RenduBoite& r) const {
    auto& d = static_cast<RenduDecore&>(r);
    d.definirDecoration(decoration);
    d.definirPosition(position);
}

std::unique_ptr<RenduBoite> Opacite::creerRendu() const {
    return std::make_unique<RenduOpacite>(opacite);
}
void Opacite::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduOpacite&>(r).definirOpacite(opacite);
}

std::unique_ptr<RenduBoite> Decoupe::creerRendu() const {
    return std::make_unique<RenduDecoupe>(forme, rayons);
}
void Decoupe::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduDecoupe&>(r).definirForme(forme, rayons);
}

// No origin is given, so the default-constructed Decalage is used.
std::shared_ptr<const Transformation> Transformation::translation(Decalage d, PtrElement enfant) {
    return cree<Transformation>(QTransform::fromTranslate(d.dx, d.dy), std::move(enfant));
}
std::shared_ptr<const Transformation> Transformation::echelle(double sx, double sy, Decalage o,
                                                              PtrElement enfant) {
    // The scale is applied about `o`, since it is passed as the origin.
    return cree<Transformation>(QTransform::fromScale(sx, sy), std::move(enfant), o);
}
// QTransform::rotate takes degrees; the rotation is about `o`.
std::shared_ptr<const Transformation> Transformation::rotation(double degres, Decalage o, PtrElement enfant) {
    QTransform t;
    t.rotate(degres);
    return cree<Transformation>(t, std::move(enfant), o);
}

std::unique_ptr<RenduBoite> Transformation::creerRendu() const {
    return std::make_unique<RenduTransformation>(transformation, origine);
}
void Transformation::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduTransformation&>(r).definirTransformation(transformation, origine);
}

std::unique_ptr<RenduBoite> TranslationFractionnelle::creerRendu() const {
    return std::make_unique<RenduTranslationFractionnelle>(fraction);
}
void TranslationFractionnelle::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduTranslationFractionnelle&>(r).definirFraction(fraction);
}

std::unique_ptr<RenduBoite> Dessin::creerRendu() const {
    return std::make_unique<RenduPeinture>(peintre, taille);
}
// Both the painter and the preferred size are pushed on each update.
void Dessin::mettreAJourRendu(RenduBoite& r) const {
    auto& p = static_cast<RenduPeinture&>(r);
    p.definirPeintre(peintre);
    p.definirTaillePreferee(taille);
}

} // namespace moteur
