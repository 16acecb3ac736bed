/*
 * Does the calendar arithmetic on Benin days. An instant becomes a day by shifting it one hour
 * ahead and taking the UTC day. Strict ISO text is read into a validated year_month_day. Weeks and
 * months are built from `decaler`, `jourDeSemaine` and month length. A Periode is turned back into
 * instants by removing the same hour.
 */
#include "noyau/jours.h"

#include "noyau/format.h"

#include <cstdio>

using namespace std::chrono;

namespace jours {

namespace {
// Benin is one hour ahead of UTC all year.
constexpr hours kDecalageBenin{1};

// Reads `n` digits starting at `debut`, with no sign and no spaces. The caller must make sure the
// range lies inside `s`.
std::optional<int> chiffresJours(std::string_view s, size_t debut, size_t n) {
    int v = 0;
    for (size_t i = debut; i < debut + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}
} // namespace

Jour jourBenin(Instant instant) {
    // For example, 23:30 UTC on 4 March becomes 00:30, so the day is 5 March in Benin.
    return Jour{floor<days>(instant + kDecalageBenin)};
}

Jour aujourdhui() {
    return jourBenin(format::horloge());
}

std::optional<Jour> lire(std::string_view iso) {
    // Only the exact shape "YYYY-MM-DD" is accepted. "2025-3-5" or a trailing time fails on length
    // or on the dashes.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
    const auto a = chiffresJours(iso, 0, 4), m = chiffresJours(iso, 5, 2), j = chiffresJours(iso, 8, 2);
    if (!a || !m || !j) return std::nullopt;
    const Jour jour{year(*a), month(static_cast<unsigned>(*m)), day(static_cast<unsigned>(*j))};
    // Catches dates that have the right digits but do not exist, such as "2025-02-30" or month 13.
    if (!jour.ok()) return std::nullopt;
    return jour;
}

Jour decaler(Jour jour, int n) {
    return Jour{sys_days(jour) + days(n)};
}

int jourDeSemaine(Jour jour) {
    return static_cast<int>(weekday(sys_days(jour)).iso_encoding());
}

Jour premierDuMois(Jour jour) {
    return Jour{jour.year(), jour.month(), day(1)};
}

int longueurDuMois(Jour jour) {
    // Uses the month's last day, which accounts for leap years: February 2024 gives 29.
    return static_cast<int>(static_cast<unsigned>(year_month_day_last(jour.year(), month_day_last(jour.month())).day()));
}

std::string isoDuJour(Jour jour) {
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, "%d-%02u-%02u", static_cast<int>(jour.year()),
                  static_cast<unsigned>(jour.month()), static_cast<unsigned>(jour.day()));
    return tampon;
}

std::string jourCourt(Jour jour) {
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, "%02u/%02u/%d", static_cast<unsigned>(jour.day()),
                  static_cast<unsigned>(jour.month()), static_cast<int>(jour.year()));
    return tampon;
}

Instant Periode::depuis() const {
    // 00:00 in Benin is 23:00 UTC on the day before.
    return Instant(sys_days(debut)) - kDecalageBenin;
}

Instant Periode::jusqua() const {
    return Instant(sys_days(fin) + days(1)) - kDecalageBenin;
}

Periode semaine(Jour jour) {
    // For Wednesday 2025-03-05, jourDeSemaine is 3 and the shift is -2, giving Monday 3 March to
    // Sunday 9 March.
    const Jour lundi = decaler(jour, 1 - jourDeSemaine(jour));
    return {lundi, decaler(lundi, 6)};
}

Periode mois(Jour jour) {
    const Jour premier = premierDuMois(jour);
    return {premier, decaler(premier, longueurDuMois(jour) - 1)};
}

} // namespace jours
