// The standard one-child boxes: padding, alignment, added constraints, limits, intrinsic height,
// decoration, opacity, clip, transforms, custom paint, and the root of a view.
#pragma once

#include "moteur/base/alignement.h"
#include "moteur/base/decoration.h"
#include "moteur/rendu/enfants.h"

#include <QImage>
#include <QTransform>
#include <memory>

namespace moteur {

class RenduRembourrage : public RenduBoiteEnfant {
public:
    explicit RenduRembourrage(Marges m = {}) : m_marges(m) {}
    void definirMarges(Marges m) {
        if (changer(m_marges, m)) marquerMiseEnPage();
    }
    Marges marges() const { return m_marges; }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override;

private:
    Marges m_marges;
};

// Aligns its child; without a factor it takes all the room it is given (its child's size when
// unbounded), with a factor it is that many times its child's size.
class RenduAlignement : public RenduBoiteEnfant {
public:
    explicit RenduAlignement(Alignement a = {}) : m_alignement(a) {}
    void definirAlignement(Alignement a) {
        if (changer(m_alignement, a)) marquerMiseEnPage();
    }
    void definirFacteurs(std::optional<double> largeur, std::optional<double> hauteur);

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override;

private:
    Taille tailleAvec(const Contraintes& c, std::optional<Taille> enfant) const;
    Alignement m_alignement;
    std::optional<double> m_facteurLargeur, m_facteurHauteur;
};

// Adds its constraints to those of its parent (the parent's win where they disagree).
class RenduBoiteContrainte : public RenduBoiteEnfant {
public:
    explicit RenduBoiteContrainte(Contraintes c = {}) : m_supplementaires(c) {}
    void definirContraintes(Contraintes c) {
        if (changer(m_supplementaires, c)) marquerMiseEnPage();
    }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override;

private:
    Contraintes m_supplementaires;
};

// Limits its child's size only in a dimension that its parent leaves unbounded.
class RenduBoiteLimitee : public RenduBoiteEnfant {
public:
    RenduBoiteLimitee(double maxLargeur = infini, double maxHauteur = infini)
        : m_maxL(maxLargeur), m_maxH(maxHauteur) {}
    void definirLimites(double maxLargeur, double maxHauteur);

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;

private:
    Contraintes limiter(const Contraintes& c) const;
    double m_maxL, m_maxH;
};

// Sizes its child to the child's maximum intrinsic height.
class RenduHauteurIntrinseque : public RenduBoiteEnfant {
protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerHauteurMin(double l) override { return calculerHauteurMax(l); }

private:
    Contraintes resserrer(const Contraintes& c);
};

enum class PositionDecoration { arriere, avant };

// Paints a decoration on its box, each edge snapped to device pixels and the border widths on whole
// device pixels; hit testing asks the decoration's shape.
class RenduDecore : public RenduBoiteEnfant {
public:
    explicit RenduDecore(DecorationBoite d = {}, PositionDecoration p = PositionDecoration::arriere)
        : m_decoration(std::move(d)), m_position(p) {}
    void definirDecoration(const DecorationBoite& d) {
        if (changer(m_decoration, d)) marquerPeinture();
    }
    void definirPosition(PositionDecoration p) {
        if (changer(m_position, p)) marquerPeinture();
    }
    const DecorationBoite& decoration() const { return m_decoration; }

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool testerSoi(Decalage p) override;
    Marges debordPeinture() const override { return m_decoration.debord(); }

private:
    void peindreDecoration(ContextePeinture& ctx, Decalage d);
    DecorationBoite m_decoration;
    PositionDecoration m_position;
};

// Group opacity: nothing at alpha 0, the child directly at 255, an offscreen layer in between.
class RenduOpacite : public RenduBoiteEnfant {
public:
    explicit RenduOpacite(double opacite = 1) { definirOpacite(opacite); }
    void definirOpacite(double o);
    int alpha() const { return m_alpha; }
    bool aUnCalque() const { return !m_calque.isNull(); }

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    int m_alpha = 255;
    QImage m_calque;
};

enum class FormeDecoupe { rectangle, arrondi };

// Clips its child to its box (optionally with rounded corners); hits outside the clip miss.
class RenduDecoupe : public RenduBoiteEnfant {
public:
    explicit RenduDecoupe(FormeDecoupe f = FormeDecoupe::rectangle, Rayons r = {})
        : m_forme(f), m_rayons(r) {}
    void definirForme(FormeDecoupe f, Rayons r);

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool testerEnfants(ResultatImpact& r, Decalage p) override;

private:
    FormeDecoupe m_forme;
    Rayons m_rayons;
    QImage m_calque;
};

// Transforms its child's painting and hit testing about an origin (in the box's coordinates).
class RenduTransformation : public RenduBoiteEnfant {
public:
    explicit RenduTransformation(QTransform t = {}, Decalage origine = {}) : m_t(t), m_origine(origine) {}
    void definirTransformation(const QTransform& t, Decalage origine);
    QTransform effective() const;
    void transformationEnfant(const RenduBoite& enfant, QTransform& t) const override;
    // Hits are tested where the child is drawn, not in the untransformed box.
    bool testerImpact(ResultatImpact& r, Decalage p) override;

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    QTransform m_t;
    Decalage m_origine;
};

// Moves its child by a fraction of the child's own size.
class RenduTranslationFractionnelle : public RenduBoiteEnfant {
public:
    explicit RenduTranslationFractionnelle(Decalage f = {}) : m_fraction(f) {}
    void definirFraction(Decalage f) {
        if (changer(m_fraction, f)) marquerPeinture();
    }
    void transformationEnfant(const RenduBoite& enfant, QTransform& t) const override;
    bool testerImpact(ResultatImpact& r, Decalage p) override;

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    Decalage m_fraction;
};

// What a custom-paint box draws; `doitRepeindre` compares with the painter it replaces.
class Peintre {
public:
    virtual ~Peintre() = default;
    virtual void peindre(ContextePeinture& ctx, Taille taille) const = 0;
    virtual bool doitRepeindre(const Peintre& ancien) const { return true; }
    virtual bool contient(Taille taille, Decalage p) const { return true; }
};

class RenduPeinture : public RenduBoiteEnfant {
public:
    RenduPeinture(std::shared_ptr<const Peintre> peintre, Taille preferee)
        : m_peintre(std::move(peintre)), m_preferee(preferee) {}
    void definirPeintre(std::shared_ptr<const Peintre> p);
    void definirTaillePreferee(Taille t) {
        if (changer(m_preferee, t)) marquerMiseEnPage();
    }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool testerSoi(Decalage p) override;

private:
    std::shared_ptr<const Peintre> m_peintre;
    Taille m_preferee;
};

// The root of a view: lays its child out at the view's logical size.
class RenduVue : public RenduBoiteEnfant {
public:
    void definirTailleVue(Taille t);
    Taille tailleVue() const { return m_tailleVue; }
    void premiereMiseEnPage(); // the first layout, from which the root is its own boundary

protected:
    bool tailleParParent() const override { return true; }
    void executerMiseEnPage() override;

private:
    Taille m_tailleVue;
};

} // namespace moteur
