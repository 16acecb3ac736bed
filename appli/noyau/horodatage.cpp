/*
 * Formats an instant as a UTC ISO 8601 timestamp with a microsecond or millisecond fraction. The
 * form without an argument uses format::horloge, so a test's clock is followed.
 */
#include "noyau/horodatage.h"

#include "noyau/format.h"

#include <cstdio>

using namespace std::chrono;

std::string horodatageAppareil(system_clock::time_point instant) {
    // Truncated to microseconds first, so nanoseconds never reach the text and the day is split on
    // whole microseconds.
    const auto micro = floor<microseconds>(instant);
    const auto jour = floor<days>(micro);
    const year_month_day date{jour};
    const hh_mm_ss temps(micro - jour);
    const long fraction = static_cast<long>(temps.subseconds().count());

    // The longest form is 27 characters for a four-digit year, well within 64 bytes.
    char texte[64];
    // 12.345000 s writes ".345", 12.345678 s writes ".345678", and a zero fraction writes ".000".
    if (fraction % 1000 == 0) {
        std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<long>(temps.hours().count()),
                      static_cast<long>(temps.minutes().count()), static_cast<long>(temps.seconds().count()),
                      fraction / 1000);
    } else {
        std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%06ldZ",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<long>(temps.hours().count()),
                      static_cast<long>(temps.minutes().count()), static_cast<long>(temps.seconds().count()),
                      fraction);
    }
    return texte;
}

std::string horodatageAppareil() {
    return horodatageAppareil(format::horloge());
}
