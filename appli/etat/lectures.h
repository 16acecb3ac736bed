// Cached reads: every staff screen watches `lectureProvider(chemin)` and gets the decoded JSON of a
// GET on that path, stored in the local database and served from it when the network fails; it is
// fetched again whenever the staff session's `version` changes. Also the observable online flag.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "moteur/etat/valeur_async.h"
#include "noyau/json.h"

#include <QMetaObject>

#include <optional>
#include <string>
#include <vector>

namespace moteur {
class Conteneur;
class Ref;
} // namespace moteur

// One read per path, shared by every screen that watches it; dropped once nobody watches it.
extern const moteur::FamilleAsync<std::string, Json> lectureProvider;

// Fetches the read of `chemin` again now, when a screen watches it (nothing otherwise).
void relireLecture(moteur::Conteneur& conteneur, const std::string& chemin);
void relireLecture(const moteur::Ref& ref, const std::string& chemin);

// Accessors on a read's state.
namespace LectureJson {
// The value as a list of objects: the current one, else the previous one while loading again or
// after a failure; none before the first value (or for a null value). Throws ErreurType when the
// value is not a list of objects.
std::optional<std::vector<Json>> liste(const moteur::ValeurAsync<Json>& lecture);
// The value as an object, on the same terms; throws ErreurType when it is not an object.
std::optional<Json> objet(const moteur::ValeurAsync<Json>& lecture);
// The same, with none for a value that is not an object (a screen shows it as nothing read).
std::optional<Json> objetOuRien(const moteur::ValeurAsync<Json>& lecture);
// The failure's text: the current failure, else the previous one while loading again after it;
// the message of an ErreurApi, "Connexion impossible." for any other failure; none without one.
std::optional<std::string> messageErreur(const moteur::ValeurAsync<Json>& lecture);
} // namespace LectureJson

// Mirrors `Api::enLigne` and follows its changes.
class EnLigne : public moteur::Notifier<bool> {
public:
    bool construire() override;
    ~EnLigne() override;

private:
    QMetaObject::Connection m_connexion;
};

extern const moteur::FournisseurNotifier<EnLigne> enLigneProvider;
