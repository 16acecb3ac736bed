// The property of the screen walk that drives random steps at each point of every gallery and checks
// each frame against one made afresh (see moteur/essai/marche.h). Registered by the tests' main.
#pragma once

namespace essai {
void inscrireMarcheGaleries();
}
