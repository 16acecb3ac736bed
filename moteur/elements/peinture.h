// Standard painting elements: decorated box, opacity, clips, transforms, custom paint.
#pragma once

#include "moteur/base/decoration.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/boites.h"

namespace moteur {

// The decoration is drawn at `position`, which defaults to arriere; the child is optional.
class BoiteDecoree : public ElementRenduEnfant {
public:
    BoiteDecoree(DecorationBoite decoration, PtrElement enfant = nullptr,
                 PositionDecoration position = PositionDecoration::arriere, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), decoration(std::move(decoration)),
          position(position) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    // Passed to the render object both on creation and on every update.
    DecorationBoite decoration;
    PositionDecoration position;
};

// `opacite` is handed to RenduOpacite unchanged; this class keeps no range of its own.
class Opacite : public ElementRenduEnfant {
public:
    Opacite(double opacite, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), opacite(opacite) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    double opacite;
};

// Clips the child to `forme`, which defaults to a rectangle; `rayons` goes along with it to the
// render object.
class Decoupe : public ElementRenduEnfant {
public:
    explicit Decoupe(PtrElement enfant, FormeDecoupe forme = FormeDecoupe::rectangle, Rayons rayons = {},
                     Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), forme(forme), rayons(rayons) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    FormeDecoupe forme;
    Rayons rayons;
};

// A transform of painting and hit testing about `origine` (or about the aligned point when
// `alignementOrigine` is given).
class Transformation : public ElementRenduEnfant {
public:
    Transformation(QTransform transformation, PtrElement enfant, Decalage origine = {}, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), transformation(transformation),
          origine(origine) {}
    // The factories build the QTransform and return the element through cree.
    static std::shared_ptr<const Transformation> translation(Decalage d, PtrElement enfant);
    static std::shared_ptr<const Transformation> echelle(double sx, double sy, Decalage origine,
                                                         PtrElement enfant);
    static std::shared_ptr<const Transformation> rotation(double degres, Decalage origine, PtrElement enfant);
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    QTransform transformation;
    Decalage origine;
};

// `fraction` is handed to RenduTranslationFractionnelle unchanged.
class TranslationFractionnelle : public ElementRenduEnfant {
public:
    TranslationFractionnelle(Decalage fraction, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), fraction(fraction) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Decalage fraction;
};

// Custom paint: `peintre` draws on the box (child, if any, above it); the box takes `taille`
// within its constraints when it has no child.
class Dessin : public ElementRenduEnfant {
public:
    // The painter is shared and const; every field is optional except the painter.
    Dessin(std::shared_ptr<const Peintre> peintre, Taille taille = {}, PtrElement enfant = nullptr,
           Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), peintre(std::move(peintre)), taille(taille) {
    }
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    std::shared_ptr<const Peintre> peintre;
    Taille taille;
};

} // namespace moteur
