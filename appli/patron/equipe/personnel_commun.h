// What the three tabs of the staff page share: the period bar with its two arrows, the lists of
// objects read from an answer, the text styles, and the builders of the two other tabs.
#pragma once

#include "noyau/json.h"
#include "theme/jetons.h"

#include "moteur/elements/composants.h"

#include <QColor>

#include <functional>
#include <string>
#include <vector>

namespace personnel {

// The objects of a member that is a list (absent or null: none), in order.
std::vector<Json> liste(const Json& objet, const char* cle);

moteur::StyleTexte style(jetons::Taille t, QColor couleur, int graisse = 400);

// "Avant", the title, "Après"; an arrow without its action is dimmed and does nothing.
moteur::PtrElement periode(std::string titre, std::function<void()> avant, std::function<void()> apres);

moteur::PtrElement ongletPointages(std::string etablissement);
moteur::PtrElement ongletBilan(std::string etablissement);

} // namespace personnel
