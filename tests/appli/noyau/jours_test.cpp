// Calendar days of the venue: the Benin day of an instant whatever the device's zone, strict
// reading of a bare day, and the bounds of weeks, months and periods.
#include "commun/horloge_essai.h"
#include "noyau/format.h"
#include "noyau/jours.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace std::chrono;

jours::Jour j(int a, unsigned m, unsigned d) {
    return jours::Jour{year(a), month(m), day(d)};
}

class Jours : public ::testing::Test {
protected:
    // A device far west of Benin: its own calendar day is still the day before.
    Jours() : zone(qgetenv("TZ")) {
        qputenv("TZ", "America/Los_Angeles");
        tzset();
    }
    ~Jours() override {
        qputenv("TZ", zone);
        tzset();
    }
    essai::HorlogeA horloge{std::chrono::system_clock::now()};
    QByteArray zone;
};

TEST_F(Jours, AujourdhuiEstLeJourDuBenin) {
    struct Cas {
        const char* instant;
        jours::Jour attendu;
    };
    const Cas cas[] = {
        {"2025-03-04T22:59:59Z", j(2025, 3, 4)},
        {"2025-03-04T23:00:00Z", j(2025, 3, 5)},
        {"2025-03-04T23:30:00Z", j(2025, 3, 5)},
        {"2024-12-31T23:10:00Z", j(2025, 1, 1)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.instant);
        const format::Instant instant = format::lireInstant(c.instant);
        horloge.regler(instant);
        EXPECT_EQ(jours::aujourdhui(), c.attendu);
    }
}

TEST_F(Jours, LectureEtFormesDUnJour) {
    EXPECT_EQ(jours::lire("2025-03-05"), j(2025, 3, 5));
    EXPECT_EQ(jours::lire("2024-02-29"), j(2024, 2, 29));
    for (const char* faux : {"", "2025-02-29", "2025-13-01", "2025-3-5", "05/03/2025", "2025-03-05T00:00", "2025-0a-05"})
        EXPECT_FALSE(jours::lire(faux)) << faux;
    EXPECT_EQ(jours::isoDuJour(j(2025, 3, 5)), "2025-03-05");
    EXPECT_EQ(jours::jourCourt(j(2025, 3, 5)), "05/03/2025");
    EXPECT_EQ(jours::decaler(j(2025, 3, 1), -1), j(2025, 2, 28));
}

TEST_F(Jours, SemaineMoisEtBornesDUnePeriode) {
    EXPECT_EQ(jours::semaine(j(2026, 12, 14)), (jours::Periode{j(2026, 12, 14), j(2026, 12, 20)}));
    EXPECT_EQ(jours::semaine(j(2026, 12, 13)), (jours::Periode{j(2026, 12, 7), j(2026, 12, 13)}));
    EXPECT_EQ(jours::mois(j(2024, 2, 10)), (jours::Periode{j(2024, 2, 1), j(2024, 2, 29)}));
    EXPECT_EQ(jours::longueurDuMois(j(2025, 2, 1)), 28);
    EXPECT_EQ(jours::jourDeSemaine(j(2024, 9, 1)), 7);

    // A Benin day runs from 23:00 UTC the day before to 23:00 UTC.
    const jours::Periode p{j(2025, 3, 5), j(2025, 3, 6)};
    EXPECT_EQ(p.depuis(), format::lireInstant("2025-03-04T23:00:00Z"));
    EXPECT_EQ(p.jusqua(), format::lireInstant("2025-03-06T23:00:00Z"));
    EXPECT_TRUE(p.contient(j(2025, 3, 6)));
    EXPECT_FALSE(p.contient(j(2025, 3, 7)));
    EXPECT_EQ(jours::jourBenin(p.jusqua() - seconds(1)), j(2025, 3, 6));
}

} // namespace
