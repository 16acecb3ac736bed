/*
 * Tests the display helpers in format: amounts in francs, hours and dates in Benin time (UTC+1),
 * elapsed-time text and initials. lireInstant throws std::invalid_argument on text that is
 * malformed or out of range, while heure, date and depuis return "" for the same text. Local-time
 * cases run under a temporary TZ set by avecFuseau.
 */
#include "noyau/format.h"
#include "commun/horloge_essai.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using namespace std::chrono;

namespace {

// Runs `f` with the process's time zone set to a POSIX TZ text.
template <typename F> void avecFuseau(const char* fuseau, F f) {
    // The old value is copied into a std::string before setenv, because the pointer getenv
    // returned may not stay valid once the environment changes.
    const char* ancien = std::getenv("TZ");
    const std::optional<std::string> sauve = ancien ? std::optional<std::string>(ancien) : std::nullopt;
    setenv("TZ", fuseau, 1);
    // tzset makes the C library reread TZ; without it, local conversions could keep the previous
    // zone.
    tzset();
    f();
    if (sauve)
        setenv("TZ", sauve->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

format::Instant utc(const char* iso) {
    return format::lireInstant(iso);
}

} // namespace

TEST(Format, Montant) {
    // Digits are grouped by three with U+202F, and negatives use U+2212; the int64 minimum, which
    // has no positive int64 counterpart, must still print in full.
    const struct {
        std::optional<int64_t> valeur;
        const char* texte;
    } cas[] = {
        {std::nullopt, "—"},
        {0, "0 F"},
        {5, "5 F"},
        {999, "999 F"},
        {1000, "1\u202F000 F"},
        {1500, "1\u202F500 F"},
        {-5, "\u22125 F"},
        {-25000, "\u221225\u202F000 F"},
        {123456, "123\u202F456 F"},
        {1234567, "1\u202F234\u202F567 F"},
        {std::numeric_limits<int64_t>::max(), "9\u202F223\u202F372\u202F036\u202F854\u202F775\u202F807 F"},
        {std::numeric_limits<int64_t>::min(),
         "\u22129\u202F223\u202F372\u202F036\u202F854\u202F775\u202F808 F"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(format::montant(c.valeur), c.texte);
}

TEST(Format, HeureEtDateEnHeureDuBenin) {
    // Every case is shown at UTC+1, whatever its own offset. For example, 22:59:59-05:00 is
    // 03:59:59Z, so it shows as 04:59 on 1 March. Fractions, a space for T, offsets with or
    // without a colon, missing seconds and a lower-case z are all accepted.
    const struct {
        const char* iso;
        const char* heure;
        const char* date;
    } cas[] = {
        {"2024-12-31T23:30:00Z", "00:30", "1 janvier 2025"},
        {"2024-12-31T23:30:00.123456Z", "00:30", "1 janvier 2025"},
        {"2025-08-15T08:05:00+01:00", "08:05", "15 août 2025"},
        {"2025-02-28T22:59:59-05:00", "04:59", "1 mars 2025"},
        {"2025-06-01T12:00:00+0530", "07:30", "1 juin 2025"},
        {"2025-02-03 14:07:00+00", "15:07", "3 février 2025"},
        {"2025-12-10T09:00Z", "10:00", "10 décembre 2025"},
        {"2025-12-10T09:00:00,5z", "10:00", "10 décembre 2025"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(format::heure(c.iso), c.heure);
        EXPECT_EQ(format::date(c.iso), c.date);
    }
    EXPECT_EQ(format::heure(std::nullopt), "");
    EXPECT_EQ(format::heure(""), "");
    EXPECT_EQ(format::date(std::nullopt), "");
    EXPECT_EQ(format::date(""), "");
    // heureBenin adds exactly one hour, with no summer-time shift: 01:30Z gives 02:30.
    EXPECT_EQ(format::heureBenin(utc("2025-03-30T01:30:00Z")), utc("2025-03-30T02:30:00Z"));
}

TEST(Format, TexteSansFuseauLuEnHeureLocaleEtBeninSansHeureDEte) {
    // Central European time, with daylight saving in summer: it must not leak into Benin time.
    avecFuseau("CET-1CEST,M3.5.0,M10.5.0/3", [] {
        // Text without an offset is read in the local zone. At 12:00 CEST in July that is 10:00Z,
        // shown as 11:00. At 12:00 CET in January it is 11:00Z, shown as 12:00.
        EXPECT_EQ(format::heure("2025-07-01T12:00:00"), "11:00");
        EXPECT_EQ(format::heure("2025-01-15T12:00:00"), "12:00");
        EXPECT_EQ(format::heure("2025-07-01T12:00:00Z"), "13:00");
        EXPECT_EQ(format::lireInstant("2025-07-01T12:00:00.250"), utc("2025-07-01T10:00:00.250Z"));
    });
    avecFuseau("EST+05", [] {
        // EST+05 is UTC-5, so 20:00 local is 01:00Z on the 2nd and shows as 02:00 on 2 January.
        EXPECT_EQ(format::heure("2025-01-01T20:00:00"), "02:00");
        EXPECT_EQ(format::date("2025-01-01T20:00:00"), "2 janvier 2025");
        EXPECT_EQ(format::date("2025-01-01"), "1 janvier 2025");
    });
}

TEST(Format, TexteQuiNEstPasUneDate) {
    // Each text breaks one rule: month 13, 30 February, hour 24, minute 60, trailing characters,
    // missing minutes, an empty fraction, a one-digit month or a one-digit offset.
    for (const char* iso : {"demain", "2024-13-01T00:00:00Z", "2024-02-30T00:00:00Z", "2024-01-01T24:00:00Z",
                            "2024-01-01T10:60Z", "2024-01-01T10:00:00Zx", "2024-01-01T10",
                            "2024-01-01T10:00:00.Z", "2024-1-01", "2024-01-01T10:00:00+1"}) {
        SCOPED_TRACE(iso);
        EXPECT_THROW(format::lireInstant(iso), std::invalid_argument);
        EXPECT_EQ(format::heure(iso), "");
        EXPECT_EQ(format::date(iso), "");
        EXPECT_EQ(format::depuis(iso), "");
    }
}

// An instant holds about 1678 to 2261: a year outside shows nothing instead of wrapping around, and
// the years at either end, with the widest zones, still read and count without overflow.
TEST(Format, AnneesHorsDePortee) {
    for (const char* iso : {"0000-01-01T00:00:00Z", "1677-12-31T23:59:59Z", "2262-01-01T00:00:00Z",
                            "9999-12-31T23:59:59-23:59", "2300-06-01", "1000-01-01T12:00:00"}) {
        SCOPED_TRACE(iso);
        EXPECT_THROW(format::lireInstant(iso), std::invalid_argument);
        EXPECT_EQ(format::heure(iso), "");
        EXPECT_EQ(format::date(iso), "");
        EXPECT_EQ(format::depuis(iso, utc("2025-05-05T12:00:00Z")), "");
    }
    // Edge years still read when the offset moves across the limit: 1678-01-01T00:00+23:59 is
    // 1677-12-31T00:01Z, which is 31 December in Benin.
    EXPECT_EQ(format::date("1678-01-01T00:00:00+23:59"), "31 décembre 1677");
    EXPECT_EQ(format::date("2261-12-31T23:59:59-23:59"), "2 janvier 2262");
    // 2025-05-05 12:00 back to 1678-01-01 00:00 (UTC): 126 863 days and 12 hours.
    EXPECT_EQ(format::depuis("1678-01-01T00:00:00Z", utc("2025-05-05T12:00:00Z")), "3044724 h 00");
    // A time after "now" gives "à l’instant", even across the whole range.
    EXPECT_EQ(format::depuis("2261-12-31T23:59:59Z", utc("1678-01-01T00:00:00Z")), "à l’instant");
}

TEST(Format, Depuis) {
    const format::Instant maintenant = utc("2025-05-05T12:00:00Z");
    // Elapsed time is rounded to the nearest minute, and 0 minutes shows as "à l’instant". So 30 s
    // gives "1 min" and 29.999 s does not. 59 min 40 s gives "1 h 00", while 59 min 29 s stays "59
    // min". From one hour on, the text is hours plus two-digit minutes.
    const struct {
        const char* iso;
        const char* texte;
    } cas[] = {
        {"2025-05-05T11:59:31Z", "à l’instant"},
        {"2025-05-05T11:59:30.001Z", "à l’instant"},
        {"2025-05-05T11:59:30Z", "1 min"},
        {"2025-05-05T11:53:00Z", "7 min"},
        {"2025-05-05T11:00:31Z", "59 min"},
        {"2025-05-05T11:00:20Z", "1 h 00"},
        {"2025-05-05T10:55:00Z", "1 h 05"},
        {"2025-05-04T10:00:00Z", "26 h 00"},
        {"2025-05-05T13:00:00+01:00", "à l’instant"},
        {"2025-05-06T12:00:00Z", "à l’instant"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(format::depuis(c.iso, maintenant), c.texte) << c.iso;
    EXPECT_EQ(format::depuis(std::nullopt, maintenant), "");
    EXPECT_EQ(format::depuis("", maintenant), "");

    // Without a given instant, "now" is the engine's clock, which virtual time moves.
    essai::HorlogeA horloge(maintenant);
    EXPECT_EQ(format::depuis("2025-05-05T11:50:00Z"), "10 min");
    horloge.horloge().avancer(std::chrono::minutes(65));
    EXPECT_EQ(format::depuis("2025-05-05T11:50:00Z"), "1 h 15");
}

TEST(Format, Initiales) {
    // Takes the first character of the first two words, upper-cased. Words are split on spaces,
    // tabs, U+00A0 and U+202F. An emoji stays as it is, and blank input gives "".
    const struct {
        const char* nom;
        const char* initiales;
    } cas[] = {
        {"Awa Kora", "AK"},
        {"awa béa kora", "AB"},
        {"   jean  paul", "JP"},
        {"élodie", "É"},
        {"\u00e9mile \u00f6zil", "ÉÖ"},
        {"Awa\u00A0Kora", "AK"},
        {"Awa\tkora\u202Fzé", "AK"},
        {"😀 ok", "😀O"},
        {"", ""},
        {"  \t ", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(format::initiales(c.nom), c.initiales) << c.nom;
}
