// The one way an owner page writes (save, send, remove): the call goes through the owner `Api`;
// success shows its toast and reads the given owner reads again; a failure is an error toast (the
// server's message, the network text, or "Une erreur est survenue.") and gives nothing. A control
// that writes goes through `Occupation`, so it stays inert until the write ends.
#pragma once

#include "noyau/json.h"
#include "patron/lecture_patron.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moteur {
class Conteneur;
class State;
}
class Occupation;

struct EcriturePatron {
    std::string methode = "POST"; // "POST", "PUT", "PATCH", "DELETE"
    std::string chemin;           // under "/v1", built with `cheminPatron`
    std::optional<Json> corps;
    std::optional<std::string> succes; // the success toast; none: silent
    std::vector<CleLecture> relire;    // owner reads fetched again after a success
};

// The answer (a null Json for a 204 or a body that is not JSON), or nothing after a failure that
// was announced.
QCoro::Task<std::optional<Json>> ecrirePatron(moteur::Conteneur& conteneur, EcriturePatron ecriture);

// For a control: runs the write under `occupation` (nothing when it is already busy: answers
// false), then `suite` with the answer, only when the write succeeded and the screen that holds
// `occupation` is still shown.
bool ecrirePatron(Occupation& occupation, moteur::Conteneur& conteneur, EcriturePatron ecriture,
                  std::function<void(const Json&)> suite = {});

// For a sheet's form: the write, then, once it succeeded, the sheet closed with true if it is still
// shown. False after a failure (announced), the sheet left open.
QCoro::Task<bool> ecrireEtFermer(moteur::State& feuille, EcriturePatron ecriture);
