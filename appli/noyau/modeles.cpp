/*
 * Typed views over a server JSON object, shared through a shared_ptr to a const Json. Each VueJson
 * accessor falls into one of three kinds: required readers throw ErreurType through `echouer`,
 * optional readers accept absent or null, and display readers fall back to "". Membre, Appareil
 * and Configuration build their fields on these readers, each choosing how strict a field must be.
 */
#include "noyau/modeles.h"

#include <utility>

VueJson::VueJson(Json objet) : m_objet(std::make_shared<const Json>(std::move(objet))) {}

// A null pointer is replaced by a null Json, so `m_objet` is never empty. `membre` then reports
// every key as absent.
VueJson::VueJson(std::shared_ptr<const Json> objet)
    : m_objet(objet ? std::move(objet) : std::make_shared<const Json>()) {}

const Json* VueJson::membre(std::string_view cle) const {
    if (!m_objet->is_object()) return nullptr;
    const auto it = m_objet->find(std::string(cle));
    return it == m_objet->end() ? nullptr : &*it;
}

// Always throws. The message names the view, the key, the expected kind and the type found, or
// "absent", for example "… « id » doit être un texte (number)".
void VueJson::echouer(std::string_view cle, std::string_view attendu) const {
    const Json* valeur = membre(cle);
    const std::string trouve = valeur ? std::string(valeur->type_name()) : "absent";
    throw ErreurType(std::string(nomVue()) + " : « " + std::string(cle) + " » doit être " +
                     std::string(attendu) + " (" + trouve + ")");
}

std::string VueJson::texteRequis(std::string_view cle) const {
    const Json* valeur = membre(cle);
    // When the value is missing or not a string, `echouer` throws, so the dereference below only
    // runs on a string.
    if (!valeur || !valeur->is_string()) echouer(cle, "un texte");
    return valeur->get<std::string>();
}

std::optional<std::string> VueJson::texteOptionnel(std::string_view cle) const {
    const Json* valeur = membre(cle);
    // An explicit null counts the same as an absent key. Any other type that is not a string is an
    // error.
    if (!valeur || valeur->is_null()) return std::nullopt;
    if (!valeur->is_string()) echouer(cle, "un texte");
    return valeur->get<std::string>();
}

std::string VueJson::texteAffiche(std::string_view cle) const {
    const Json* valeur = membre(cle);
    return valeur && valeur->is_string() ? valeur->get<std::string>() : std::string();
}

std::string Membre::id() const {
    // The id is required, while the role and the name below fall back to "".
    return texteRequis("id");
}

std::string Membre::role() const {
    return texteAffiche("role");
}

std::string Membre::nom() const {
    return texteAffiche("nom_affiche");
}

bool Membre::chef() const {
    // Only "gerant" and "patron" count. A missing role reads as "" and is not a chief.
    const std::string r = role();
    return r == "gerant" || r == "patron";
}

std::string Appareil::id() const {
    return texteRequis("id");
}

TypeAppareil Appareil::type() const {
    const std::string nom = texteRequis("type");
    const std::optional<TypeAppareil> type = typeAppareilNomme(nom);
    // A "type" text that `typeAppareilNomme` does not recognise is also an error, not just a
    // missing one.
    if (!type) throw ErreurType("Appareil : type inconnu « " + nom + " »");
    return *type;
}

std::string Appareil::nom() const {
    return texteAffiche("nom");
}

const Json& Configuration::etablissement() const {
    const Json* valeur = membre("etablissement");
    // Throws unless "etablissement" is an object. The readers below rely on this before calling
    // `find`.
    if (!valeur || !valeur->is_object()) echouer("etablissement", "un objet");
    return *valeur;
}

std::string Configuration::idEtablissement() const {
    const Json& e = etablissement();
    const auto it = e.find("id");
    if (it == e.end() || !it->is_string())
        throw ErreurType("Configuration : « etablissement.id » doit être un texte");
    return it->get<std::string>();
}

std::string Configuration::nomEtablissement() const {
    const Json& e = etablissement();
    const auto it = e.find("nom");
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Configuration::boutique() const {
    const Json& e = etablissement();
    const auto it = e.find("type_commerce");
    // A non-string "type_commerce" compares unequal, so it reads as not a boutique.
    return it != e.end() && *it == "boutique";
}

std::string Configuration::autorite() const {
    // An absent or null "autorite" means "serveur". A non-string value throws.
    return texteOptionnel("autorite").value_or("serveur");
}

std::optional<std::string> Configuration::adresseRelais() const {
    return texteOptionnel("adresse_relais");
}

std::optional<std::string> Configuration::empreinteRelais() const {
    return texteOptionnel("empreinte_certificat_relais");
}
