// Prints a bill on the cash-register printers: the detail the caller holds, or the one of an order
// read from the server.
#pragma once

#include "noyau/json.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>

namespace moteur {
class Conteneur;
}

// Does nothing unless the device is ready. Without `detail`, reads the detail of `commande`; a read
// that fails is an error toast and prints nothing. `libelle` goes left of the date line ("Table 4",
// a bill's reference). Completes when printing is over; printers report through their own toasts.
QCoro::Task<> imprimerAddition(moteur::Conteneur& conteneur, std::optional<Json> detail, std::string libelle,
                               std::optional<std::string> commande = std::nullopt);
