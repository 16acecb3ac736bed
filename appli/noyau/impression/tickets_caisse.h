// The other tickets of the cash register: the normalized invoice as the server styles it, the
// receipt of a cash-register closing, and the test ticket of a printer.
#pragma once

#include "noyau/impression/ticket.h"
#include "noyau/json.h"

#include <string>

namespace impression {

// One element per styled line of GET "/factures-normalisees/<id>/ticket" ("titre", "filet",
// "espace", "qr", "gras", else plain text; "droite" puts a value flush right).
Ticket ticketFacture(const Json& lignes);

// `etablissement`: the venue; `caissier`: the signed-in member's display name ("" when none);
// `resultat`: the "caisse" object of the closing's result ("ecart", "especes_comptees", "statut",
// "mobile_money"). Dated with `format::horloge`.
Ticket ticketCloture(const Json& etablissement, const std::string& caissier, const Json& resultat);

// The paper width and a sample of accented letters, for a printer of `colonnes` named `nom`;
// `titre` is the venue's name.
Ticket ticketEssai(int colonnes, const std::string& nom, const std::string& titre);

} // namespace impression
