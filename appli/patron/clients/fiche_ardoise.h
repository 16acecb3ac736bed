// The detail sheet of one customer tab: what the customer owes, the ceiling in force, the venue's
// note and the history of movements; the WhatsApp reminder for everyone, and for the patron the
// tab's settings and the write-off of all or part of the debt (recorded in the journal, no money
// enters the drawer).
#pragma once

#include "patron/kit/feuille.h"

#include <cstdint>
#include <string>

namespace ardoises {

// The sheet's content for the tab `id` of the venue; `patron`: the user may change the tab.
patron::ContenuFeuille fiche(std::string etablissement, std::string id, bool patron, int64_t plafondDefaut);

} // namespace ardoises
