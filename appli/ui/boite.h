// The box of the staff screens: padding, background, border, corner radius, shadows and an optional
// outline, painted with each edge on the device pixel a browser would choose and borders on whole
// device pixels; the fixed size, constraints and margin of a styled block.
#pragma once

#include "ui/accroche.h"

#include "moteur/base/alignement.h"
#include "moteur/base/contraintes.h"
#include "moteur/base/decoration.h"
#include "moteur/base/marges.h"

#include <functional>

// An outline drawn outside a box: a stroke of `epaisseur` whose inner side is `ecart` away from the
// box's edge.
struct Contour {
    moteur::Couleur couleur;
    double epaisseur = 1;
    double ecart = 0;
    bool operator==(const Contour&) const = default;
};

template <> struct std::hash<Contour> { size_t operator()(const Contour& c) const noexcept; };

// Every field optional; see `Boite`.
struct ChampsBoite {
    std::optional<Contour> contour;
    std::optional<moteur::Alignement> alignement;
    std::optional<moteur::Marges> remplissage;
    std::optional<moteur::Couleur> couleur; // used only without `decoration`
    std::optional<moteur::DecorationBoite> decoration;
    std::optional<double> largeur;
    std::optional<double> hauteur;
    std::optional<moteur::Contraintes> contraintes;
    std::optional<moteur::Marges> marge;
    moteur::PtrElement enfant;
};

class Boite : public moteur::ElementSansEtat, public ChampsBoite {
public:
    explicit Boite(ChampsBoite champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsBoite(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

inline std::shared_ptr<const Boite> boite(ChampsBoite champs, moteur::Cle cle = {}) {
    return moteur::cree<Boite>(std::move(champs), std::move(cle));
}

// An empty box `hauteur` tall, a gap in a column.
moteur::PtrElement espaceVertical(double hauteur);

namespace kit {

// The decoration with each visible border side on whole device pixels of ratio r: never thicker than
// asked, never thinner than one device pixel (2 px stays 2 at r = 1.5, 1.5 px becomes 1 at r = 1).
std::optional<moteur::DecorationBoite> _bordureEntiere(const std::optional<moteur::DecorationBoite>& d,
                                                       double r);

// Paints a decoration snapped edge by edge in the grid of its snapping root, then the outline.
class RenduDecor : public DansLaGrille {
public:
    RenduDecor(moteur::DecorationBoite d, std::optional<Contour> contour, double grille)
        : m_decoration(std::move(d)), m_contour(contour), m_grille(grille) {}
    void definirDecoration(const moteur::DecorationBoite& d) {
        if (moteur::changer(m_decoration, d)) marquerPeinture();
    }
    void definirContour(const std::optional<Contour>& c) {
        if (moteur::changer(m_contour, c)) marquerPeinture();
    }
    void definirGrille(double r) {
        if (moteur::changer(m_grille, r)) marquerPeinture();
    }
    const moteur::DecorationBoite& decoration() const { return m_decoration; }

    // The rectangle the decoration is painted on, in this box's coordinates.
    moteur::Rect rectangleAccroche() const;
    // The outline's path: the snapped rectangle grown by gap + width / 2, with the top-left radius
    // grown as much on every corner; empty without an outline.
    struct TraitContour {
        moteur::Rect rect;
        double rayon = 0;
    };
    std::optional<TraitContour> traitContour() const;

protected:
    void peindreContenu(moteur::ContextePeinture& ctx, moteur::Decalage d) override;
    bool testerSoi(moteur::Decalage p) override;
    moteur::Marges debordPeinture() const override;

private:
    moteur::DecorationBoite m_decoration;
    std::optional<Contour> m_contour;
    double m_grille;
};

class Decor : public moteur::ElementRenduEnfant {
public:
    Decor(moteur::DecorationBoite decoration, std::optional<Contour> contour, double grille,
          moteur::PtrElement enfant)
        : ElementRenduEnfant(std::move(enfant)), decoration(std::move(decoration)), contour(contour),
          grille(grille) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    moteur::DecorationBoite decoration;
    std::optional<Contour> contour;
    double grille;
};

} // namespace kit
