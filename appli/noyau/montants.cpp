/*
 * Implements the checked operations with the compiler's overflow builtins, which report whether
 * the exact result fits in int64_t.
 */
#include "noyau/montants.h"

#include <limits>

namespace montants {

std::optional<int64_t> somme(std::optional<int64_t> a, std::optional<int64_t> b) {
    int64_t r = 0;
    // Both terms must be present; the int64 maximum plus 1 overflows, so whatever wrapped value
    // the builtin left in r is dropped and nothing is returned.
    if (!a || !b || __builtin_add_overflow(*a, *b, &r)) return std::nullopt;
    return r;
}

std::optional<int64_t> difference(std::optional<int64_t> a, std::optional<int64_t> b) {
    int64_t r = 0;
    if (!a || !b || __builtin_sub_overflow(*a, *b, &r)) return std::nullopt;
    return r;
}

std::optional<int64_t> produit(std::optional<int64_t> a, std::optional<int64_t> b) {
    int64_t r = 0;
    if (!a || !b || __builtin_mul_overflow(*a, *b, &r)) return std::nullopt;
    return r;
}

std::optional<int64_t> dansLaPlage(__int128 valeur) {
    if (valeur < std::numeric_limits<int64_t>::min() || valeur > std::numeric_limits<int64_t>::max())
        return std::nullopt;
    return static_cast<int64_t>(valeur);
}

} // namespace montants
