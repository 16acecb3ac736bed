/*
 * Reads fields of server JSON leniently: an absent or null field, or a source that is not an
 * object, gives an empty value. entier and objets throw std::invalid_argument naming the key when
 * a present field has the wrong type.
 */
#include "noyau/impression/champs_json.h"

#include <stdexcept>

namespace impression::champs {

namespace {

const Json* trouver(const Json& objet, std::string_view cle) {
    if (!objet.is_object()) return nullptr;
    const auto it = objet.find(cle);
    // A null member counts as absent, so a null and a missing key give the same result.
    return it == objet.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void malForme(std::string_view cle) {
    throw std::invalid_argument("Réponse du serveur mal formée : « " + std::string(cle) + " ».");
}

} // namespace

std::string texte(const Json& valeur) {
    if (valeur.is_null()) return {};
    if (valeur.is_string()) return valeur.get<std::string>();
    return valeur.dump();
}

std::string texte(const Json& objet, std::string_view cle) {
    const Json* valeur = trouver(objet, cle);
    return valeur ? texte(*valeur) : std::string();
}

std::optional<std::int64_t> entier(const Json& objet, std::string_view cle) {
    const Json* valeur = trouver(objet, cle);
    if (!valeur) return std::nullopt;
    if (valeur->is_number_unsigned()) {
        // Unsigned values above INT64_MAX are refused rather than wrapped to negative numbers.
        if (valeur->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) malForme(cle);
        return static_cast<std::int64_t>(valeur->get<std::uint64_t>());
    }
    // Floating-point numbers such as 2.5, strings and booleans fail here.
    if (!valeur->is_number_integer()) malForme(cle);
    return valeur->get<std::int64_t>();
}

const Json& objets(const Json& objet, std::string_view cle) {
    // A static empty array, so that an absent key can still be returned by reference.
    static const Json vide = Json::array();
    const Json* valeur = trouver(objet, cle);
    if (!valeur) return vide;
    if (!valeur->is_array()) malForme(cle);
    // Every element is checked before returning, so callers can treat each one as an object.
    for (const auto& element : *valeur) {
        if (!element.is_object()) malForme(cle);
    }
    return *valeur;
}

std::string joindre(const Json& liste) {
    std::string resultat;
    if (!liste.is_array()) return resultat;
    bool premier = true;
    for (const auto& element : liste) {
        if (!premier) resultat += ", ";
        premier = false;
        // Each element goes through texte, so a null one gives an empty item: ["a", null] gives
        // "a, ".
        resultat += texte(element);
    }
    return resultat;
}

} // namespace impression::champs
