/*
 * Checks the time-ordered identifiers and the device timestamps. One helper builds UTC instants
 * from calendar fields, and another checks the textual shape of a version-7 identifier. The tests
 * hand fixed or movable clock functions to the generator, so time can be held still or moved back
 * while the identifiers are watched for order and uniqueness. The formatter is checked both with
 * explicit instants and with no argument, where it reads the test's virtual clock.
 */
#include "commun/horloge_essai.h"
#include "noyau/format.h"
#include "noyau/horodatage.h"
#include "noyau/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace std::chrono;

namespace {

// Builds a UTC instant from civil date fields plus a sub-second remainder. sys_days counts days
// from the 1970 epoch, so a 1969 date gives a negative time point, which the last formatter case
// relies on.
system_clock::time_point utcUuidHorodatage(int an, unsigned mois, unsigned jour, int h, int m, int s,
                             nanoseconds reste = {}) {
    return sys_days(year(an) / month(mois) / day(jour)) + hours(h) + minutes(m) + seconds(s) + reste;
}

// Lower-case 8-4-4-4-12, version 7, variant 10.
bool formeUuid7(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        // Hyphens sit exactly at 8, 13, 18 and 23 of the 36 characters, and every other position
        // must be a lower-case hex digit. An upper-case 'A' therefore fails, as the negative case
        // below checks.
        const bool tiret = i == 8 || i == 13 || i == 18 || i == 23;
        if (tiret != (id[i] == '-')) return false;
        if (!tiret && std::string_view("0123456789abcdef").find(id[i]) == std::string_view::npos)
            return false;
    }
    // Position 14 opens the third group and holds the version digit. Position 19 opens the fourth
    // group, whose top bits 10 restrict its first digit to 8, 9, a or b.
    return id[14] == '7' && std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

} // namespace

TEST(Uuid7, FormeVersionEtHorodatage) {
    for (int i = 0; i < 100; ++i) {
        const std::string id = uuid7();
        EXPECT_TRUE(formeUuid7(id)) << id;
    }
    EXPECT_FALSE(formeUuid7("0190A1B2-c3d4-7e5f-8a6b-7c8d9e0f1a2b"));
    // 2025-01-02T03:04:05.678Z is 1735787045678 ms = 0x019424F8632E.
    GenerateurUuid7 generateur([] { return utcUuidHorodatage(2025, 1, 2, 3, 4, 5, milliseconds(678)); });
    const std::string id = generateur.suivant();
    // The first twelve hex digits, skipping the hyphen at index 8, carry the 48-bit millisecond
    // count, so they must equal the clock's value.
    EXPECT_EQ(id.substr(0, 8) + id.substr(9, 4), "019424f8632e");
}

TEST(Uuid7, CroissantsDansUneMemeMillisecondeEtQuandLHorlogeRecule) {
    system_clock::time_point maintenant = utcUuidHorodatage(2025, 6, 1, 12, 0, 0);
    GenerateurUuid7 generateur([&] { return maintenant; });
    std::set<std::string> vus;
    std::string precedent;
    for (int i = 0; i < 6000; ++i) {
        // Halfway through, the clock jumps 5 s back. Since the clock otherwise never moves, the
        // loop checks many identifiers within one millisecond and also after a backward step; each
        // one must still sort after the last and never repeat.
        if (i == 3000) maintenant -= seconds(5);
        const std::string id = generateur.suivant();
        EXPECT_GT(id, precedent);
        EXPECT_TRUE(vus.insert(id).second);
        precedent = id;
    }
}

TEST(Horodatage, SixChiffresOuTroisQuandLesMicrosecondesSontNulles) {
    const struct {
        system_clock::time_point instant;
        const char* texte;
    } cas[] = {
        {utcUuidHorodatage(2025, 1, 2, 3, 4, 5, microseconds(123456)), "2025-01-02T03:04:05.123456Z"},
        {utcUuidHorodatage(2025, 1, 2, 3, 4, 5, microseconds(123000)), "2025-01-02T03:04:05.123Z"},
        {utcUuidHorodatage(2025, 1, 2, 3, 4, 5), "2025-01-02T03:04:05.000Z"},
        {utcUuidHorodatage(2025, 1, 2, 3, 4, 5, microseconds(1)), "2025-01-02T03:04:05.000001Z"},
        {utcUuidHorodatage(2025, 1, 2, 3, 4, 5, microseconds(10)), "2025-01-02T03:04:05.000010Z"},
        {utcUuidHorodatage(2024, 12, 31, 23, 59, 59, nanoseconds(999999999)), "2024-12-31T23:59:59.999999Z"},
        {utcUuidHorodatage(1969, 12, 31, 23, 59, 59, milliseconds(500)), "1969-12-31T23:59:59.500Z"},
    };
    // The cases use six digits unless the last three are zero, then three. For example, 123000 µs
    // gives .123 and 0 gives .000. 999999999 ns is cut to .999999, not rounded into the next
    // second.
    for (const auto& c : cas)
        EXPECT_EQ(horodatageAppareil(c.instant), c.texte);

    // Without an instant: the engine's clock, to the millisecond under a test's virtual clock.
    const essai::HorlogeA horloge(utcUuidHorodatage(2026, 3, 4, 5, 6, 7, milliseconds(8)));
    // The virtual clock's 8 ms has no extra microseconds, so the three-digit form is expected.
    EXPECT_EQ(horodatageAppareil(), "2026-03-04T05:06:07.008Z");
}
