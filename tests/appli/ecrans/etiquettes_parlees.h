// The spoken labels the screens owe their users, as a table: when a screen shows what marks it (a
// text, a key), a screen reader must find there each control or group of its row, by its exact name
// (or the start of it), with its role and, where it has one, the state it tells.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace moteur {
class Testeur;
}

namespace essai {

// The faults on the screen shown; `lignes` receives the rows whose mark was on it.
std::vector<std::string> fautesEtiquettes(moteur::Testeur& t, std::set<int>* lignes = nullptr);
// How many rows the table has.
int nombreEtiquettes();
// What marks row `i`, for messages: its text, else its key.
std::string marqueEtiquette(int i);

} // namespace essai
