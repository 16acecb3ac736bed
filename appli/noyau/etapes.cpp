/*
 * Keeps one stop hook in a function-local static and calls it from each marked step; setting a
 * hook again replaces the previous one.
 */
#include "noyau/etapes.h"

#include <utility>

namespace {

std::function<void(std::string_view)>& arret() {
    static std::function<void(std::string_view)> a;
    return a;
}

} // namespace

namespace etapes {

void poserArret(std::function<void(std::string_view etape)> a) {
    arret() = std::move(a);
}

void marquer(std::string_view etape) {
    if (arret()) arret()(etape);
}

} // namespace etapes
