// Small elements shared by the engine's tests: coloured boxes and a leaf with a fixed baseline.
#pragma once

#include "moteur/elements/disposition.h"
#include "moteur/elements/peinture.h"
#include "moteur/rendu/rendu.h"

#include <QColor>
#include <ostream>

namespace essai_moteur {

using namespace moteur;

// Builds an l × h box whose content is a decoration carrying only colour c; the key goes on the
// sized box, so that is the element a key search finds.
inline PtrElement boite(double l, double h, Couleur c = 0xFF1F4FD1, Cle cle = {}) {
    DecorationBoite d;
    d.couleur = c;
    return cree<BoiteTaillee>(l, h, cree<BoiteDecoree>(d), std::move(cle));
}

// A leaf of a fixed size whose alphabetic baseline is at `base` (like a line of text).
class RenduLigne : public RenduBoite {
public:
    Taille t;
    double base = 0;

protected:
    // The dry size is t clamped by the constraints, so a tight parent constraint wins over t.
    Taille calculerTailleSeche(const Contraintes& c) override { return c.contraindre(t); }
    std::optional<double> calculerLigneDeBase() override { return base; }
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes&) override { return base; }
    // Intrinsic widths and heights ignore the extent they are given and always report t.
    double calculerLargeurMin(double) override { return t.largeur; }
    double calculerLargeurMax(double) override { return t.largeur; }
    double calculerHauteurMin(double) override { return t.hauteur; }
    double calculerHauteurMax(double) override { return t.hauteur; }
};

class Ligne : public ElementRenduFeuille {
public:
    Ligne(Taille t, double base, Cle cle = {}) : ElementRenduFeuille(std::move(cle)), t(t), base(base) {}
    std::unique_ptr<RenduBoite> creerRendu() const override {
        auto r = std::make_unique<RenduLigne>();
        r->t = t;
        r->base = base;
        return r;
    }
    void mettreAJourRendu(RenduBoite& r) const override {
        // The static_cast assumes r was made by this element's creerRendu.
        auto& l = static_cast<RenduLigne&>(r);
        // The single | evaluates both changer calls, so base is still updated when t has already
        // changed; with || the second would be skipped.
        if (changer(l.t, t) | changer(l.base, base)) l.marquerMiseEnPage();
    }
    Taille t;
    double base;
};

// Colours match when every channel, alpha included, is within tolerance: (10,20,30,255) and
// (12,20,29,255) match at 2.
inline bool memeCouleur(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace essai_moteur

namespace moteur {
// These overloads sit in namespace moteur so GoogleTest finds them by argument-dependent lookup
// when printing failed expectations.
inline void PrintTo(const Decalage& d, std::ostream* o) {
    *o << "(" << d.dx << ", " << d.dy << ")";
}
inline void PrintTo(const Taille& t, std::ostream* o) {
    *o << t.largeur << " × " << t.hauteur;
}
inline void PrintTo(const Rect& r, std::ostream* o) {
    *o << "(" << r.x << ", " << r.y << ", " << r.largeur << " × " << r.hauteur << ")";
}
} // namespace moteur
