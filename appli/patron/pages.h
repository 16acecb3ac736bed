// The page table of the owner shell: the page of each section path, with what the shell passes
// to the pages that take something. A path that no section has shows the home page.
#pragma once

#include "patron/rubriques.h"

#include "moteur/elements/element.h"

#include <functional>
#include <string>

struct ActionsPages {
    std::function<void(std::string)> allerA;               // home: opens a visible section by path
    std::function<void(std::string)> choisirEtablissement; // all venues: opens a venue by id
    std::function<void(const Rubrique&)> aller;            // "Plus": goes to a section
};

moteur::PtrElement pagePour(const std::string& chemin, const ActionsPages& actions);
