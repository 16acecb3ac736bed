// What the tabs of the offers page share besides the pieces of page_offres.h: a card's title row,
// the secondary button of a row, and a validity date as the server takes it. Private to this folder.
#pragma once

#include "noyau/json.h"
#include "patron/kit/elements.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <string>

namespace offres {

using patron::espace;
using patron::pile;

// The day, or null when none is set.
Json jourOuNul(const std::string& iso);
// A secondary button at the left of its row.
moteur::PtrElement secondaire(const std::string& libelle, std::function<void()> onTap, moteur::Cle cle);
// A title row: the name on the left, the badge on the right.
moteur::PtrElement enTete(moteur::PtrElement nom, moteur::PtrElement badge);

} // namespace offres
