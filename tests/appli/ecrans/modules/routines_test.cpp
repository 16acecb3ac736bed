// The day and time-of-day routines of the staff modules, and the pure texts of the time clock and
// the customer messages.
#include "ecrans/modules/messages.h"
#include "ecrans/modules/modules.h"
#include "ecrans/modules/pointage.h"

#include "noyau/format.h"

#include <gtest/gtest.h>

namespace {

format::Instant instant(const char* iso) {
    return format::lireInstant(iso);
}

TEST(LireHeure, AccepteLesFormesTapeesEtRefuseLeReste) {
    using P = std::pair<int, int>;
    const std::vector<std::pair<std::string, std::optional<P>>> cas{
        {"7", P{7, 0}},      {"7h", P{7, 0}},         {"7H", P{7, 0}},     {"7 h", P{7, 0}},
        {"7:", P{7, 0}},     {"7h30", P{7, 30}},      {"7:30", P{7, 30}},  {"7.30", P{7, 30}},
        {"7 30", P{7, 30}},  {"730", P{7, 30}},       {"0730", P{7, 30}},  {" 9 h 05 ", P{9, 5}},
        {"23:59", P{23, 59}}, {"19", P{19, 0}},       {"0", P{0, 0}},      {"1930", P{19, 30}},
        {"24", std::nullopt}, {"23:60", std::nullopt}, {"12h5", std::nullopt}, {"9h5", std::nullopt},
        {"7h300", std::nullopt}, {"midi", std::nullopt}, {"", std::nullopt},  {"   ", std::nullopt},
        {"7 h 3", std::nullopt}, {"12345", std::nullopt}, {"7m30", std::nullopt},
        // The no-break spaces of French phone keyboards are blanks; a lone byte of one is not.
        {"19\u00A0h\u00A030", P{19, 30}}, {"19\u202Fh\u202F30", P{19, 30}}, {"\u202F7\u00A030\u202F", P{7, 30}},
        {"19\xC2h30", std::nullopt},
        // Digits other than ASCII are not read.
        {"٧:٣٠", std::nullopt}, {"７", std::nullopt}};
    for (const auto& [texte, attendu] : cas)
        EXPECT_EQ(lireHeure(texte), attendu) << "« " << texte << " »";
}

TEST(Jours, LibellesEtJoursIsoEnHeureDuBenin) {
    const format::Instant jeudi = instant("2026-03-05T10:00:00Z");
    EXPECT_EQ(libelleJour(jeudi, 0), "Aujourd’hui");
    EXPECT_EQ(libelleJour(jeudi, 1), "Demain");
    EXPECT_EQ(libelleJour(jeudi, 2), "sam. 7");
    EXPECT_EQ(libelleJour(jeudi, 4), "lun. 9");
    EXPECT_EQ(libelleJour(jeudi, 6), "mer. 11");
    EXPECT_EQ(jourIso(jeudi, 0), "2026-03-05");
    EXPECT_EQ(jourIso(jeudi, 6), "2026-03-11");
    // 23:30 universal time on the 31st is already the 1st in Benin: across a month and a year.
    EXPECT_EQ(jourIso(instant("2026-01-31T23:30:00Z"), 0), "2026-02-01");
    EXPECT_EQ(jourIso(instant("2026-12-31T23:30:00Z"), 0), "2027-01-01");
    EXPECT_EQ(libelleJour(instant("2026-12-31T23:30:00Z"), 2), "dim. 3");
    // Just before midnight in Benin it is still the same day.
    EXPECT_EQ(jourIso(instant("2026-02-28T22:59:59Z"), 0), "2026-02-28");
    EXPECT_EQ(jourIso(instant("2026-02-28T22:59:59Z"), 1), "2026-03-01");
}

TEST(Pointage, DureesEtPresences) {
    for (const auto& [minutes, texte] : std::vector<std::pair<int64_t, std::string>>{
             {0, "0 min"}, {45, "45 min"}, {59, "59 min"}, {60, "1 h 00"}, {125, "2 h 05"}, {600, "10 h 00"}})
        EXPECT_EQ(dureeTravail(minutes), texte);

    const std::vector<std::pair<Json, std::string>> lignes{
        {{{"etat", "present"}, {"arrivee", "2026-03-05T07:05:00Z"}}, "Là depuis 08:05"},
        {{{"etat", "present"}}, "Là depuis "},
        {{{"etat", "en_pause"}}, "En pause"},
        {{{"etat", "parti"}, {"minutes", 125}}, "Parti · 2 h 05"},
        {{{"etat", "parti"}, {"minutes", nullptr}}, "Parti · 0 min"},
        {{{"etat", "absent"}, {"prevu", {{"debut", "09:00"}}}}, "Attendu à 09:00"},
        {{{"prevu", nullptr}}, "Pas encore là"},
        {{{"etat", 3}, {"prevu", {{"debut", nullptr}}}}, "Pas encore là"},
        {Json::array(), "Pas encore là"}};
    for (const auto& [ligne, texte] : lignes)
        EXPECT_EQ(etatPointage(ligne), texte) << ligne.dump();
}

TEST(Messages, TitresEtAnnonces) {
    EXPECT_EQ(titreFil({{"reference", "E-12"}, {"prenom_client", "Sènan"}}), "Commande E-12 · Sènan");
    EXPECT_EQ(titreFil({{"reference", nullptr}, {"prenom_client", ""}}), "Commande");
    EXPECT_EQ(titreFil(Json::object()), "Commande");

    const auto fil = [](const char* commande, Json aLire) {
        return Json{{"commande", commande}, {"a_lire", std::move(aLire)}};
    };
    const std::vector<Json> avant{fil("c-1", 1), fil("c-2", 2), fil("c-3", 0)};
    // The first reading never announces, even with unread messages.
    EXPECT_TRUE(filsAAnnoncer(std::nullopt, avant).empty());
    const ComptesALire gardes = comptesALire(avant);
    // One count rises, one falls, one stays, one is new: the rise and the new one, in list order.
    const std::vector<Json> apres{fil("c-4", 1), fil("c-2", 1), fil("c-1", 2), fil("c-3", 0), fil("c-5", nullptr)};
    const std::vector<Json> annonces = filsAAnnoncer(gardes, apres);
    ASSERT_EQ(annonces.size(), 2u);
    EXPECT_EQ(annonces[0]["commande"], "c-4");
    EXPECT_EQ(annonces[1]["commande"], "c-1");
}

} // namespace
