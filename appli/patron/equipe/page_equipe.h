// The owner page of the team: the active and former members, and the member sheet that adds a
// member or changes their name, role, code, phone, post, salary and, for a manager, their rights;
// a member is deactivated from the sheet and reactivated from the list.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <string>
#include <utility>
#include <vector>

class PageEquipe : public moteur::ElementSansEtat {
public:
    explicit PageEquipe(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

namespace equipe {

// A manager's rights, in order: the three known ones (with their value for a new member) overlaid
// by the member's "droits" (a value is on only when it is the boolean true), then the keys the
// table does not name, read the same way.
using Droits = std::vector<std::pair<std::string, bool>>;
Droits droitsNouveau();
Droits droitsDe(const Json& membre);

// The body sent for a member: trimmed texts, the rights only for a manager, the salary as an
// integer or null, the code only when one is typed.
Json corpsMembre(const std::string& nom, const std::string& role, const std::string& telephone,
                 const Droits& droits, const std::string& poste, const std::string& salaire,
                 const std::string& code);

} // namespace equipe
