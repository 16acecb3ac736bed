/*
 * Lenient accessors over JSON values. Each one either returns a default or a reference to a shared
 * static value, and none of them throws. `membre` finds a key only inside objects, and `ou` turns
 * a missing member into a static null. Because of this, the keyed overloads simply chain `membre`,
 * `ou` and the matching one-value reader.
 */
#include "noyau/lecture.h"

#include <algorithm>
#include <cmath>

namespace lecture {

namespace {

const Json& nul() {
    // A single static null, so that `ou` can hand back a reference when a member is absent.
    static const Json valeur;
    return valeur;
}

const Json& ou(const Json* valeur) {
    return valeur ? *valeur : nul();
}

} // namespace

const Json* membre(const Json& objet, std::string_view cle) {
    // Without this guard, `find` on an array or a scalar would not give a usable answer.
    // Non-objects therefore count as lacking every key.
    if (!objet.is_object()) return nullptr;
    const auto it = objet.find(cle);
    return it == objet.end() ? nullptr : &*it;
}

std::string texte(const Json& valeur) {
    return valeur.is_string() ? valeur.get_ref<const std::string&>() : std::string();
}

std::string texte(const Json& objet, std::string_view cle, std::string_view defaut) {
    const Json* valeur = membre(objet, cle);
    return valeur && valeur->is_string() ? valeur->get_ref<const std::string&>() : std::string(defaut);
}

bool parmi(std::string_view valeur, std::initializer_list<const char*> valeurs) {
    return std::any_of(valeurs.begin(), valeurs.end(), [&](const char* v) { return valeur == v; });
}

std::optional<std::int64_t> entier(const Json& valeur) {
    if (valeur.is_number_unsigned()) {
        const auto v = valeur.get<std::uint64_t>();
        // An unsigned value above INT64_MAX, such as 2^64-1, does not fit the result and reads as
        // nothing.
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (valeur.is_number_integer()) return valeur.get<std::int64_t>();
    if (!valeur.is_number_float()) return std::nullopt;
    // 1500.0 reads as 1500. Both 1500.5 and 1e19 read as nothing, one for its fraction and the
    // other for being out of range.
    const double v = valeur.get<double>();
    // 2^63 is exactly representable; every double below it and at least -2^63 fits.
    if (!std::isfinite(v) || v != std::trunc(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::int64_t> entier(const Json& objet, std::string_view cle) {
    return entier(ou(membre(objet, cle)));
}

std::vector<std::reference_wrapper<const Json>> objets(const Json& liste) {
    std::vector<std::reference_wrapper<const Json>> sortie;
    if (!liste.is_array()) return sortie;
    // The references point into `liste`, so they are valid only while `liste` lives and stays
    // unchanged.
    sortie.reserve(liste.size());
    for (const Json& element : liste)
        if (element.is_object()) sortie.emplace_back(element);
    return sortie;
}

std::vector<std::reference_wrapper<const Json>> objets(const Json& objet, std::string_view cle) {
    return objets(ou(membre(objet, cle)));
}

const Json& objet(const Json& valeur) {
    // A static empty object keeps the returned reference valid after the call.
    static const Json vide = Json::object();
    return valeur.is_object() ? valeur : vide;
}

const Json& objet(const Json& parent, std::string_view cle) {
    return objet(ou(membre(parent, cle)));
}

std::int64_t entierOu(const Json& objet, std::string_view cle, std::int64_t defaut) {
    return entier(objet, cle).value_or(defaut);
}

bool vrai(const Json& objet, std::string_view cle) {
    const Json* v = membre(objet, cle);
    // Only a real boolean counts: the text "true" or the number 1 is neither `vrai` nor `faux`.
    return v && v->is_boolean() && v->get<bool>();
}

bool faux(const Json& objet, std::string_view cle) {
    const Json* v = membre(objet, cle);
    return v && v->is_boolean() && !v->get<bool>();
}

} // namespace lecture
