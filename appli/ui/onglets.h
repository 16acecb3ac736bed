// The tab strip of the staff screens (light, or dark inside the ink header), the bottom tab bar of
// the phone layouts, and the small dialog in which a table is picked.
#pragma once

#include "ui/dialogue.h"

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kit {
// The strip of tabs of equal width; `choisi` is the index of the selected one.
moteur::PtrElement bandeOnglets(std::vector<std::string> libelles, std::optional<size_t> choisi,
                                std::function<void(size_t)> surTape, bool sombre);
// The bottom bar's items: label and count.
moteur::PtrElement barreDuBas(std::vector<std::pair<std::string, int>> elements, std::optional<size_t> choisi,
                              std::function<void(size_t)> surTape);
// "Salle", or "Salle (3)" when the count is above 0.
std::string libelleAvecCompte(const std::string& libelle, int compte);
} // namespace kit

// Calls `onChange` on every tap, also on the tab already selected; shows the `selection` it is given.
template <class T> class Onglets : public moteur::ElementSansEtat {
public:
    Onglets(std::vector<std::pair<T, std::string>> elements, std::optional<T> selection,
            std::function<void(const T&)> onChange, bool sombre = false, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), elements(std::move(elements)), selection(std::move(selection)),
          onChange(std::move(onChange)), sombre(sombre) {}

    moteur::PtrElement construire(moteur::Contexte&) const override {
        std::vector<std::string> libelles;
        std::optional<size_t> choisi;
        for (size_t i = 0; i < elements.size(); ++i) {
            libelles.push_back(elements[i].second);
            if (!choisi && selection && elements[i].first == *selection) choisi = i;
        }
        return kit::bandeOnglets(std::move(libelles), choisi, appeler(), sombre);
    }

    std::vector<std::pair<T, std::string>> elements;
    std::optional<T> selection;
    std::function<void(const T&)> onChange;
    bool sombre;

private:
    std::function<void(size_t)> appeler() const {
        return [valeurs = elements, f = onChange](size_t i) {
            if (f && i < valeurs.size()) f(valeurs[i].first);
        };
    }
};

// The bottom tab bar: items of (value, label, count), each label followed by " (count)" when the
// count is above 0; calls `onChange` on every tap.
template <class T> class BarreBas : public moteur::ElementSansEtat {
public:
    BarreBas(std::vector<std::tuple<T, std::string, int>> elements, std::optional<T> selection,
             std::function<void(const T&)> onChange, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), elements(std::move(elements)), selection(std::move(selection)),
          onChange(std::move(onChange)) {}

    moteur::PtrElement construire(moteur::Contexte&) const override {
        std::vector<std::pair<std::string, int>> items;
        std::optional<size_t> choisi;
        for (size_t i = 0; i < elements.size(); ++i) {
            items.emplace_back(std::get<1>(elements[i]), std::get<2>(elements[i]));
            if (!choisi && selection && std::get<0>(elements[i]) == *selection) choisi = i;
        }
        return kit::barreDuBas(std::move(items), choisi, [valeurs = elements, f = onChange](size_t i) {
            if (f && i < valeurs.size()) f(std::get<0>(valeurs[i]));
        });
    }

    std::vector<std::tuple<T, std::string, int>> elements;
    std::optional<T> selection;
    std::function<void(const T&)> onChange;
};

// Opens a small dialog of table tiles, one per name; completes with the index of the chosen table
// in `noms`, or nothing when the dialog is closed without a choice.
QCoro::Task<std::optional<std::size_t>> choisirTable(moteur::Contexte& ctx, std::string titre,
                                                     std::vector<std::string> noms);
