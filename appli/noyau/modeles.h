// Read-only views over the server's JSON: a staff member, this device and the venue configuration.
// Each holds the shared, immutable object it was built on and reads it on every call.
#pragma once

#include "noyau/appareils.h"
#include "noyau/json.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A required member that is absent, or a member holding a value of another type than expected.
class ErreurType : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A view over one JSON object: optional members that are absent or null give their default.
class VueJson {
public:
    explicit VueJson(Json objet);
    explicit VueJson(std::shared_ptr<const Json> objet);

    // The whole object, for the members that other parts read directly.
    const Json& json() const { return *m_objet; }

protected:
    // Throws ErreurType when `cle` is absent, null or not a text.
    std::string texteRequis(std::string_view cle) const;
    // Nothing when `cle` is absent or null; throws ErreurType when it holds another type than text.
    std::optional<std::string> texteOptionnel(std::string_view cle) const;
    // A text shown to people: "" when `cle` is absent, null or not a text. Never throws.
    std::string texteAffiche(std::string_view cle) const;
    // The member, or nullptr when the view's value is not an object or lacks it.
    const Json* membre(std::string_view cle) const;
    [[noreturn]] void echouer(std::string_view cle, std::string_view attendu) const;

    virtual const char* nomVue() const = 0;

    std::shared_ptr<const Json> m_objet;
};

// A staff member, one entry of "/equipe/membres".
class Membre : public VueJson {
public:
    using VueJson::VueJson;
    std::string id() const;   // "id", required
    std::string role() const; // "role", "" when absent or not a text
    std::string nom() const;  // "nom_affiche", "" when absent or not a text
    // A manager: the role is "gerant" or "patron".
    bool chef() const;

protected:
    const char* nomVue() const override { return "Membre"; }
};

// This device, the member "appareil" of the configuration answer.
class Appareil : public VueJson {
public:
    using VueJson::VueJson;
    std::string id() const;   // "id", required
    // "type", required: throws ErreurType when it is not one of the names of TypeAppareil.
    TypeAppareil type() const;
    std::string nom() const; // "nom", "" when absent or not a text

protected:
    const char* nomVue() const override { return "Appareil"; }
};

// The venue configuration, the member "configuration" of the configuration answer.
class Configuration : public VueJson {
public:
    using VueJson::VueJson;
    // "etablissement", a required object.
    const Json& etablissement() const;
    std::string idEtablissement() const;  // "etablissement" then "id", required
    std::string nomEtablissement() const; // "etablissement" then "nom", "" when absent or not a text
    // "etablissement" then "type_commerce" equals "boutique".
    bool boutique() const;
    // "autorite": "serveur" when absent, "relais" when the venue's relay box is authoritative.
    std::string autorite() const;
    std::optional<std::string> adresseRelais() const;   // "adresse_relais"
    std::optional<std::string> empreinteRelais() const; // "empreinte_certificat_relais"

protected:
    const char* nomVue() const override { return "Configuration"; }
};
