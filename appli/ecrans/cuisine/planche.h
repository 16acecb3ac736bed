// What the kitchen board draws from what it holds: the header (station, clock, chips, sold-out
// list, full screen), the banner it is given and the three columns of ticket cards. The board's
// state (`EcranCuisine`) feeds it and answers its taps. A column builds its cards only as they come
// into view, and the board keeps the card of each ticket from one drawing to the next while the
// ticket, its lateness and its age read the same, so that a new reading rebuilds, lays out and paints
// only the cards that changed.
#pragma once

#include "ecrans/cuisine/tickets.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <memory>
#include <vector>

class PlancheCuisine : public moteur::ElementAvecEtat {
public:
    explicit PlancheCuisine(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::shared_ptr<const std::vector<Json>> tickets; // none: empty columns
    Json etablissement = Json::object();              // the late thresholds
    format::Instant maintenant;                       // the clock's last tick
    Poste poste = Poste::tout;
    bool integre = false;    // in the light mode: no full-screen button, room for the tab bar
    bool pleinEcran = false;
    moteur::PtrElement bandeau; // under the header, when given

    std::function<void(Poste)> surPoste;
    std::function<void()> surCarte;
    std::function<void()> surPleinEcran;
    std::function<void(const Json& ligne)> surLigne;

    // From this width (logical pixels) the three columns stand side by side.
    static constexpr double largeurColonnes = 768;
    // The light mode's tab bar, kept free below the board.
    static constexpr double hauteurBarre = 64;
};
