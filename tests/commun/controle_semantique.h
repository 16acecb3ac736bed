// What a screen must tell assistive tools, checked on whatever is on screen: every element that
// reacts to a tap (or a key: a field) is a control with a role and a name; a control marked enabled
// does something and one marked disabled does nothing; among controls of one group, if one tells
// whether it is selected (or checked), each does; and a secret being typed is never a name or a value.
#pragma once

#include <string>
#include <vector>

namespace moteur {
class Testeur;
}

namespace essai {

// One line per fault, naming the element by its key or its texts; empty when the screen is sound.
std::vector<std::string> fautesSemantiques(moteur::Testeur& t);
// Adds that check to the screen walk: it then runs at every state every gallery of the program draws.
void inscrireControleSemantique();

} // namespace essai
