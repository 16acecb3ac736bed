#include "noyau/modeles.h"

#include <array>
#include <utility>

VueJson::VueJson(Json objet) : m_objet(std::make_shared<const Json>(std::move(objet))) {}

VueJson::VueJson(std::shared_ptr<const Json> objet)
    : m_objet(objet ? std::move(objet) : std::make_shared<const Json>()) {}

const Json* VueJson::membre(std::string_view cle) const {
    if (!m_objet->is_object()) return nullptr;
    const auto it = m_objet->find(std::string(cle));
    return it == m_objet->end() ? nullptr : &*it;
}

void VueJson::echouer(std::string_view cle, std::string_view attendu) const {
    const Json* valeur = membre(cle);
    const std::string trouve = valeur ? std::string(valeur->type_name()) : "absent";
    throw ErreurType(std::string(nomVue()) + " : « " + std::string(cle) + " » doit être " +
                     std::string(attendu) + " (" + trouve + ")");
}

std::string VueJson::texteRequis(std::string_view cle) const {
    const Json* valeur = membre(cle);
    if (!valeur || !valeur->is_string()) echouer(cle, "un texte");
    return valeur->get<std::string>();
}

std::optional<std::string> VueJson::texteOptionnel(std::string_view cle) const {
    const Json* valeur = membre(cle);
    if (!valeur || valeur->is_null()) return std::nullopt;
    if (!valeur->is_string()) echouer(cle, "un texte");
    return valeur->get<std::string>();
}

std::string Membre::id() const {
    return texteRequis("id");
}

std::string Membre::role() const {
    return texteOptionnel("role").value_or("");
}

std::string Membre::nom() const {
    return texteOptionnel("nom_affiche").value_or("");
}

bool Membre::chef() const {
    const std::string r = role();
    return r == "gerant" || r == "patron";
}

std::string Appareil::id() const {
    return texteRequis("id");
}

std::string Appareil::type() const {
    return texteRequis("type");
}

std::string Appareil::nom() const {
    return texteOptionnel("nom").value_or("");
}

const Json& Configuration::etablissement() const {
    const Json* valeur = membre("etablissement");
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
    if (it == e.end() || it->is_null()) return "";
    if (!it->is_string()) throw ErreurType("Configuration : « etablissement.nom » doit être un texte");
    return it->get<std::string>();
}

bool Configuration::boutique() const {
    const Json& e = etablissement();
    const auto it = e.find("type_commerce");
    return it != e.end() && *it == "boutique";
}

std::string Configuration::autorite() const {
    return texteOptionnel("autorite").value_or("serveur");
}

std::optional<std::string> Configuration::adresseRelais() const {
    return texteOptionnel("adresse_relais");
}

std::optional<std::string> Configuration::empreinteRelais() const {
    return texteOptionnel("empreinte_certificat_relais");
}

std::string libelleRole(std::string_view role) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> libelles = {{
        {"patron", "Patron"},
        {"gerant", "Gérant"},
        {"caissier", "Caissier"},
        {"serveur", "Serveur"},
        {"employe", "Employé"},
    }};
    for (const auto& [cle, libelle] : libelles) {
        if (cle == role) return std::string(libelle);
    }
    return std::string(role);
}
