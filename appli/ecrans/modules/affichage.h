// Pieces every staff module's screen is drawn with: the wait or failure text of a read, grey and bold
// texts, the white card and the wrapping row of buttons.
#pragma once

#include "noyau/json.h"
#include "theme/jetons_tons.h"

#include "moteur/base/couleur.h"
#include "moteur/elements/composants.h"

#include <optional>
#include <string>
#include <vector>

namespace moteur {
class Surveillant;
}

namespace modules {

// A watched read taken as a list: the list (the previous one while it is read again), or what to show
// instead: "Chargement…", the read's error message, or "Connexion impossible.". A value that is not a
// list of objects shows as a failure.
struct ListeLue {
    std::optional<std::vector<Json>> liste;
    std::string attente;
    bool echec = false; // the read failed with no list to show
};
ListeLue lireListe(moteur::Surveillant& s, const std::string& chemin);

moteur::PtrElement gris(std::string texte, moteur::Cle cle = {});
moteur::PtrElement gras(std::string texte, moteur::Cle cle = {});
moteur::PtrElement enRouge(std::string texte, moteur::Cle cle = {});

// A white card with a 2-px border of `bordure` (invisible by default), radius 16, padding 14.
moteur::PtrElement carte(moteur::PtrElement enfant, moteur::Couleur bordure = Couleurs::transparent.rgba(), moteur::Cle cle = {});

// Buttons in a row that wraps, 8 px apart.
moteur::PtrElement rangeeBoutons(moteur::Enfants boutons);

// Parts joined with " · ", the empty ones left out.
std::string joindre(const std::vector<std::string>& parties);

} // namespace modules
