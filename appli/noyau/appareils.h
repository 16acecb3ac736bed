// The kinds of staff device and the pairing code that binds one to a venue.
#pragma once

#include <optional>
#include <string_view>

// The kinds of staff device, as the server names them: "caisse", "telephone", "cuisine", "bar",
// "relais".
enum class TypeAppareil { caisse, telephone, cuisine, bar, relais };
std::string_view nomTypeAppareil(TypeAppareil type);
std::optional<TypeAppareil> typeAppareilNomme(std::string_view nom);

// Kitchen and bar stations: nobody signs in on them.
inline bool estPoste(TypeAppareil type) {
    return type == TypeAppareil::cuisine || type == TypeAppareil::bar;
}

// A pairing code as the owner space gives it: exactly six digits 0 to 9, nothing around them.
bool codeLiaisonValable(std::string_view code);
inline constexpr const char* kCodeLiaisonInvalide = "Le code a 6 chiffres.";
