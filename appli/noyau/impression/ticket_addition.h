// The bill printed for the customer, and what bill printing needs besides the printing service:
// the path of a bill's detail and the message shown when it cannot be read.
#pragma once

#include "noyau/erreur_api.h"
#include "noyau/impression/ticket.h"
#include "noyau/json.h"

#include <optional>
#include <string>

namespace impression {

// `addition`: the totals object; `etablissement`: the venue ("nom", "quartier", "whatsapp_patron");
// `lignes`: the bill's lines; `serveur`: the waiter's display name; `libelle`: the text left of the
// date line ("Table 4", a bill's reference). Dated with `format::horloge`. Throws
// std::invalid_argument for lines that are not objects or amounts that are not integers.
Ticket ticketAddition(const Json& addition, const Json& etablissement, const Json& lignes,
                      const std::optional<std::string>& serveur, const std::string& libelle);

// The bill of a detail as GET "/commandes/<id>/detail" gives it.
Ticket ticketDuDetail(const Json& detail, const Json& etablissement, const std::string& libelle);

// "/commandes/<id>/detail", the id percent-encoded as one path segment. Throws
// std::invalid_argument for an id that cannot be one ("", ".", "..").
std::string cheminDetail(const std::string& commande);

// The error toast of a detail that could not be read.
std::string messageDetailIllisible(const ErreurApi& erreur);

// A phone number as printed: without "+229", ten digits in five pairs.
std::string telephone(std::string numero);

} // namespace impression
