// The owner space's sections: the catalogue, which of them a role sees in a venue, and the paths
// the application shows itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Rubrique {
    std::string chemin; // "" for home, else "/" and a lower-case word
    std::string titre;
    std::string icone;  // SVG shapes of a 24-unit outline icon
    bool gerants;       // open to a role other than "patron"
    bool ongletBas;     // a bottom tab on a narrow screen
    bool operator==(const Rubrique&) const = default;
};

namespace rubriques {
// The main list and the extra sections, in order.
const std::vector<Rubrique>& principales();
const std::vector<Rubrique>& extras();
// The shop's menu section ("Articles"), the all-venues section and the "Plus" tab.
const Rubrique& articles();
const Rubrique& groupe();
const Rubrique& plus();
// Whether the application shows the section itself (every section of the catalogue).
bool hebergee(std::string_view chemin);
} // namespace rubriques

// The sections `role` may open: the main list (and the extras when `extras`), without those closed
// to managers unless the role is "patron", without "/tables" in a shop, whose "/carte" is "Articles".
std::vector<Rubrique> rubriquesVisibles(std::string_view role, bool extras, bool boutique);

// The icons the shell and the account page draw besides the sections'.
namespace icones {
extern const std::string menu;
extern const std::string sortie;
extern const std::string retour;
} // namespace icones
