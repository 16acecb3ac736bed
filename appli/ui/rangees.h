// Layouts of the staff screens: a wrapping row with one gap, a vertical position in each run and the
// free space of a run put between the children or around a chosen one; one line with a text at each
// end sharing one baseline; children in n equal columns.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <optional>

namespace kit {

class RenduRepli : public moteur::RenduBoiteEnfants {
public:
    void definirEspace(double v) {
        if (moteur::changer(m_espace, v)) marquerMiseEnPage();
    }
    void definirVertical(double v) {
        if (moteur::changer(m_vertical, v)) marquerMiseEnPage();
    }
    void definirEntre(bool v) {
        if (moteur::changer(m_entre, v)) marquerMiseEnPage();
    }
    void definirPousse(std::optional<int> v) {
        if (moteur::changer(m_pousse, v)) marquerMiseEnPage();
    }
    void definirTire(std::optional<int> v) {
        if (moteur::changer(m_tire, v)) marquerMiseEnPage();
    }

protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override { return hauteurPour(l); }
    double calculerHauteurMax(double l) override { return hauteurPour(l); }

private:
    // Runs of (width, height) in order; the offsets of every child, and the height.
    double disposer(const std::vector<moteur::Taille>& tailles, double W,
                    std::vector<moteur::Decalage>* places) const;
    double hauteurPour(double W);
    double m_espace = 0, m_vertical = 0.5;
    bool m_entre = false;
    std::optional<int> m_pousse, m_tire;
};

class RenduDeuxBouts : public moteur::RenduBoiteEnfants {
public:
    static constexpr double ecart = 8;
    // The widths of the two texts in a width W: their natural widths (to 1/64 px, rounded up) when
    // they fit, else shrunk in proportion, never below their minimum widths.
    static std::pair<double, double> _largeurs(RenduBoite& g, RenduBoite& d, double W);
    static std::pair<double, double> _largeurs(double maxG, double minG, double maxD, double minD, double W);

protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override { return calculerHauteurMin(l); }
    std::optional<double> calculerLigneDeBase() override { return plusHauteLigneDeBase(); }
};

} // namespace kit

class RangeeRepliee : public moteur::ElementRenduEnfants {
public:
    RangeeRepliee(double espace, moteur::Enfants enfants, double vertical = 0.5, bool entre = false,
                  std::optional<int> pousse = {}, std::optional<int> tire = {}, moteur::Cle cle = {})
        : ElementRenduEnfants(std::move(enfants), std::move(cle)), espace(espace), vertical(vertical),
          entre(entre), pousse(pousse), tire(tire) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    double espace, vertical;
    bool entre;
    std::optional<int> pousse, tire;
};

// Two texts (`Texte`) at the two ends of one line, 8 px apart at least.
class DeuxBouts : public moteur::ElementRenduEnfants {
public:
    DeuxBouts(moteur::PtrElement gauche, moteur::PtrElement droite, moteur::Cle cle = {})
        : ElementRenduEnfants({std::move(gauche), std::move(droite)}, std::move(cle)) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
};

// Cells in `colonnes` equal columns (at least one), `espace` between rows and columns; the last row
// is completed with empty cells; with `etirer` every cell of a row is as tall as the tallest.
class Grille : public moteur::ElementSansEtat {
public:
    Grille(int colonnes, double espace, moteur::Enfants enfants, bool etirer = false, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), colonnes(colonnes), espace(espace), etirer(etirer),
          enfants(std::move(enfants)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    int colonnes;
    double espace;
    bool etirer;
    moteur::Enfants enfants;
};
