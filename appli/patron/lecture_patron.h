// Owner reads: `lecturePatronProvider({chemin, secondes})` is the GET of one owner API path under
// the owner token, shared by every watcher of the same key, read again every `secondes` (0: once)
// for as long as something watches it, and dropped with its timer when nothing does. Nothing is
// stored on the device. `controle::selonLecture` turns such a read into a page body.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/valeur_async.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moteur {
class Conteneur;
class Surveillant;
}
struct PatronOuvert;

// A read: the path under "/v1" (query included) and its re-read delay in seconds (0 or less:
// none). Two keys are the same read only when both are equal.
using CleLecture = std::pair<std::string, int>;

extern const moteur::FamilleAsync<CleLecture, Json> lecturePatronProvider;

// Reads `cle` again now (after a write; a read that nobody watches is not started).
void relirePatron(moteur::Conteneur& conteneur, const CleLecture& cle);

// The value `valeur` of the read `cle`, held for as long as the pointer lives: the read's own value
// when `valeur` is it (nothing copied, the same pointer as every other holder's), else a copy. Lazy
// rows, built at layout after the read may have changed, read from it.
std::shared_ptr<const Json> tenirLecture(moteur::Conteneur& conteneur, const CleLecture& cle, const Json& valeur);

// "/patron/" + the chosen venue's id (as one path segment) + `sousChemin` ("/equipe", "/rapports?du=…").
std::string cheminPatron(const PatronOuvert& ouvert, const std::string& sousChemin);

namespace controle {

using ConstructionPage = std::function<moteur::PtrElement(const Json&)>;

// The body of a page over the read `cle`: the page built from the value (the last one while a
// re-read runs or after it failed), else the error box with "Réessayer" when the read failed, else
// the loading row. A value that is null (a 204, a body that is not JSON) counts as none. A builder
// that throws on a wrong shape gives the error box too.
moteur::PtrElement selonLecture(CleLecture cle, ConstructionPage construire, moteur::Cle cleElement = {});

// For a form built over several reads, watched by `s` in the build of `ctx`: the error box with
// "Réessayer" when one of them failed with no value to show (the retry reads each such one
// again), else nothing. A failed read is never shown as loading nor as an empty list.
moteur::PtrElement echecDesLectures(moteur::Contexte& ctx, moteur::Surveillant& s, const std::vector<CleLecture>& cles);

} // namespace controle
