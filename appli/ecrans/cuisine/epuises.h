// Sold-out dishes from the kitchen board: the dialog of one line of a ticket (tell the waiter this
// line cannot be made, or take its dish off the menu) and the list "Plats épuisés" of the station's
// dishes, each a tile that takes it off the menu or puts it back.
#pragma once

#include "ecrans/commun/agir.h"
#include "ecrans/cuisine/tickets.h"

#include "moteur/elements/element.h"
#include "moteur/execution/garde.h"

#include <QCoro/QCoroTask>

namespace moteur {
class Surveillant;
}

namespace cuisine {

// From this width (logical pixels) the list of dishes has three columns, else two.
inline constexpr double largeurGrilleEpuises = 640;

// The venue's menu ("/menus/<nom_court>"), watched; none while the device is not ready, without a
// short name, before the first answer or when the answer is not an object.
std::optional<Json> carte(moteur::Surveillant& s);

// Runs one operation from the screen at `ctx` (the runner announces its outcome).
QCoro::Task<> envoyer(moteur::Contexte& ctx, std::string type, Json donnees, OptionsAgir options = {});

// Opens the dialog of `ligne` over the board at `ctx` and runs what the cook chose there; `vivant`
// tells whether the board is still shown once the dialog has closed.
QCoro::Task<> ouvrirLigne(moteur::Contexte& ctx, moteur::Garde vivant, Json ligne);
// Opens the list of the dishes of `poste`; completes when it closes.
QCoro::Task<> ouvrirCarte(moteur::Contexte& ctx, Poste poste);

} // namespace cuisine
