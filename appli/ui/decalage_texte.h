// Puts a text, an icon or a drawing on device pixels: a text is moved so that its rounded baseline
// lands at `base` and its top on the pixel grid (each line on its own when the line height is
// fractional); without `base` the child's top-left corner is snapped on both axes.
#pragma once

#include "ui/accroche.h"

#include <cmath>
#include <vector>

namespace kit {

class RenduDecalage : public DansLaGrille {
public:
    RenduDecalage(std::optional<double> base, std::optional<double> ligne, double grille)
        : m_base(base), m_ligne(ligne), m_grille(grille) {}
    void definirBase(std::optional<double> b) {
        if (moteur::changer(m_base, b)) marquerMiseEnPage();
    }
    void definirLigne(std::optional<double> l) {
        if (moteur::changer(m_ligne, l)) marquerMiseEnPage();
    }
    void definirGrille(double r) {
        if (moteur::changer(m_grille, r)) marquerPeinture();
    }
    double decalageTrouve() const { return m_decalage; }
    int lignes() const { return m_lignes; }
    // Whether the next paint moves each line on its own.
    bool parLigne() const { return m_base && m_lignes >= 2; }
    // The vertical shift of each painted pass (one for a single pass), found at the last paint.
    const std::vector<double>& passes() const { return m_passes; }

protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBase() override;
    std::optional<double> calculerLigneDeBaseSeche(const moteur::Contraintes& c) override;
    void peindreContenu(moteur::ContextePeinture& ctx, moteur::Decalage d) override;

private:
    bool fractionnaire() const { return m_ligne && *m_ligne != std::floor(*m_ligne); }
    double hauteurPour(double h) const;
    std::optional<double> m_base, m_ligne;
    double m_grille;
    double m_decalage = 0;
    int m_lignes = 1;
    std::vector<double> m_passes;
};

} // namespace kit

class DecalageTexte : public moteur::ElementRenduEnfant {
public:
    DecalageTexte(std::optional<double> base, std::optional<double> ligne, double grille,
                  moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), base(base), ligne(ligne), grille(grille) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    std::optional<double> base, ligne;
    double grille;
};
