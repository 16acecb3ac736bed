// API paths, queries and links built from data: every id or value goes through the URL classes'
// percent-encoding, so that nothing a person types or the server sends changes where a request or a
// link leads.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chemins {

// `valeur` percent-encoded as one path segment: "/", "?", "#", "%", "+" and every other byte but
// letters, digits and "-._~" are encoded. Throws std::invalid_argument for "", "." and "..", which
// cannot stand for a segment of their own (an HTTP peer may resolve them, encoded or not).
std::string segment(std::string_view valeur);

using Parametres = std::vector<std::pair<std::string, std::string>>;

// `chemin` followed by "?" and the parameters as "cle=valeur" joined by "&", keys and values fully
// percent-encoded ("+" as "%2B", a space as "%20"); `chemin` alone when there is no parameter.
std::string avecRequete(std::string chemin, const Parametres& parametres);

// A link: `adresse` (scheme, host and path, such as "https://wa.me/22997000000" or "tel:+229…")
// with the parameters as its query, built with QUrl; "" when `adresse` is not a valid URL.
std::string lien(std::string_view adresse, const Parametres& parametres = {});

} // namespace chemins
