// Money arithmetic over amounts read from the venue, in whole francs and 64-bit integers, checked:
// a result outside the 64-bit range is nothing, never a wrapped or clamped value. Nothing in, nothing
// out, so that a sum stays nothing once one of its terms could not be read or added.
#pragma once

#include <cstdint>
#include <optional>

namespace montants {

std::optional<int64_t> somme(std::optional<int64_t> a, std::optional<int64_t> b);
std::optional<int64_t> difference(std::optional<int64_t> a, std::optional<int64_t> b);
std::optional<int64_t> produit(std::optional<int64_t> a, std::optional<int64_t> b);
// A value computed in 128 bits (a product of two amounts, a rate applied to one), when it fits.
std::optional<int64_t> dansLaPlage(__int128 valeur);

} // namespace montants
