// The owner form field of one picture address: the picture (or the drawing that stands for it),
// a button that picks a picture on the device and uploads it at once, and "Retirer". It keeps no
// copy of the address: the form stores what `surUrl` reports and rebuilds the field. It tells the
// form when an upload starts and ends, so that the form does not save an address about to change.
// An upload that has started belongs to the form: its address and its end reach the form's
// callbacks even when the field itself was replaced meanwhile (a change of layout), so each
// callback checks that its form is still shown.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

namespace carte {

// The drawing shown while there is no picture: the automatic key, the chosen one (none:
// automatic) and what receives a new choice.
struct ChoixDessin {
    std::string automatique;
    std::optional<std::string> choisi;
    std::function<void(std::optional<std::string>)> choisir;
};

struct ChampsChampPhoto {
    std::string titre;
    std::string aide;
    std::string url; // empty: no picture
    std::function<void(const std::string&)> surUrl;
    std::string chemin; // owner API path of the upload
    std::function<void(std::optional<Json>)> surPalette;
    std::optional<ChoixDessin> choixDessin;
    std::function<void(bool)> surEnvoi; // true when an upload starts, false when it ends
};

class ChampPhoto : public moteur::ElementAvecEtat, public ChampsChampPhoto {
public:
    explicit ChampPhoto(ChampsChampPhoto champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsChampPhoto(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

} // namespace carte
