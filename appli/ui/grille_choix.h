// Choice grids: large tiles of which one is chosen (means of payment, kind of cash-out, printer
// settings), and the 20-px check box that only shows a state.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The tiles of a grid of `colonnes` per row (at least 1); `choisie` is the index of the chosen tile;
// `libelle` names the whole grid for assistive tools.
moteur::PtrElement grilleDeChoix(std::vector<std::string> libelles, std::optional<size_t> choisie,
                                 std::function<void(size_t)> surChoix, double hauteurMin, int colonnes,
                                 std::string libelle = {});
// Width of one tile in `disponible` logical pixels.
double largeurCaseChoix(double disponible, int colonnes);

template <class T> class GrilleChoix : public moteur::ElementSansEtat {
public:
    GrilleChoix(std::vector<std::pair<T, std::string>> elements, std::optional<T> selection,
                std::function<void(const T&)> onChange, double hauteurMin, int colonnes, std::string libelle,
                moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), elements(std::move(elements)), selection(std::move(selection)),
          onChange(std::move(onChange)), hauteurMin(hauteurMin), colonnes(colonnes),
          libelle(std::move(libelle)) {}

    moteur::PtrElement construire(moteur::Contexte&) const override {
        std::vector<std::string> libelles;
        std::optional<size_t> choisie;
        for (size_t i = 0; i < elements.size(); ++i) {
            libelles.push_back(elements[i].second);
            if (!choisie && selection && elements[i].first == *selection) choisie = i;
        }
        return grilleDeChoix(
            std::move(libelles), choisie,
            [valeurs = elements, f = onChange](size_t i) {
                if (f && i < valeurs.size()) f(valeurs[i].first);
            },
            hauteurMin, colonnes, libelle);
    }

    std::vector<std::pair<T, std::string>> elements;
    std::optional<T> selection;
    std::function<void(const T&)> onChange; // on every tap, also on the chosen tile
    double hauteurMin;
    int colonnes;
    std::string libelle; // accessibility label of the whole grid; not drawn
};

// A 20 × 20 check box drawn like the browser's 13-px one scaled by 20/13; display only.
class CaseCochee : public moteur::ElementSansEtat {
public:
    explicit CaseCochee(bool cochee, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), cochee(cochee) {}
    moteur::PtrElement construire(moteur::Contexte&) const override;
    bool cochee;
};
