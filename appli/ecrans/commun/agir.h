// The one way a staff screen runs an operation: asks the codes its level needs, signs and sends it,
// asks a manager's approval once more when the server demands it, announces the outcome, opens the
// cash drawer when cash moved and makes every screen re-read.
#pragma once

#include "noyau/json.h"
#include "noyau/operations.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace moteur {
class Conteneur;
}

struct OptionsAgir {
    std::optional<std::string> titre;       // of the code dialog; none: "Confirmez avec votre code"
    std::optional<std::string> description; // the line under the dialog's title
    bool avecValidateur = false;            // ask a manager's approval in any case
    bool toujoursCode = false;              // ask the author's code even when the level needs none
    bool sansValidateur = false;            // never ask an approval because of "pin+validateur"
    std::optional<std::string> succes;      // announced when the operation is accepted
    std::optional<std::string> action;      // made once when the form opens (`Operations::nouvelleAction`)
};

namespace agir {

// `ctx`: the calling screen, which opens the code dialog; the screen counts as shown while the
// nearest stateful element at or above `ctx` is mounted. `ref`: the application's state container.
// Gives the operation's result, or nothing when it did not run: device not ready, screen gone or
// dialog closed before the codes were complete, or a failure that was announced (offline with a
// code, an API error). Any other failure reaches the caller.
QCoro::Task<std::optional<Resultat>> agir(moteur::Contexte& ctx, moteur::Conteneur& ref, std::string type,
                                          Json donnees, OptionsAgir options = {});

} // namespace agir
