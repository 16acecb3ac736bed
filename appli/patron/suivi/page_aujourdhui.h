// The owner's home page: one service day of the chosen venue at a glance (today, read again every
// 30 s, or one of the 13 days before): sales and cash, where the money is, best sellers, key
// figures, tabs and cash-outs, loyalty and controls, with banners that open the sections that need
// the owner. `ouvrirRubrique` opens another section by its path.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <QColor>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class PageAujourdhui : public moteur::ElementAvecEtat {
public:
    explicit PageAujourdhui(std::function<void(std::string)> ouvrirRubrique, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ouvrirRubrique(std::move(ouvrirRubrique)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::function<void(std::string)> ouvrirRubrique;
};

namespace aujourdhui {

// "Bonsoir" from 17:00 to 04:59 in Benin time, else "Bonjour".
std::string salutation(std::chrono::system_clock::time_point instant);

// The share bar of amounts (each at least 1) and its legend, largest first as given.
class Repartition : public moteur::ElementSansEtat {
public:
    explicit Repartition(std::vector<std::pair<std::string, int64_t>> entrees, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), entrees(std::move(entrees)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    // The colour of the i-th entry: five distinct colours, then again from the first.
    static QColor couleur(size_t i);
    std::vector<std::pair<std::string, int64_t>> entrees;
};

// Bars of quantities scaled to the largest (at least 1).
class Barres : public moteur::ElementSansEtat {
public:
    explicit Barres(std::vector<std::pair<std::string, int64_t>> entrees, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), entrees(std::move(entrees)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::vector<std::pair<std::string, int64_t>> entrees;
};

// A box whose child reaches 16 px past each side and `remonte` px above it; the box keeps only the
// part of the child below its own top.
class RenduHorsMarges : public moteur::RenduBoiteEnfant {
public:
    explicit RenduHorsMarges(double remonte) : m_remonte(remonte) {}
    void definirRemonte(double v) {
        if (moteur::changer(m_remonte, v)) marquerMiseEnPage();
    }
    double remonte() const { return m_remonte; }

protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;

private:
    double m_remonte;
};

class HorsMarges : public moteur::ElementRenduEnfant {
public:
    HorsMarges(double remonte, moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), remonte(remonte) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    double remonte;
};

} // namespace aujourdhui
