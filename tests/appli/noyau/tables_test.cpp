#include "noyau/format.h"
#include "commun/horloge_essai.h"
#include "noyau/tables.h"

#include <gtest/gtest.h>

// The caption under a table: seats while no session is open, then the amount left to pay, then the
// time since it opened; numbers as the server may send them, wrong types as nothing.
TEST(TablesSalle, Legende) {
    const auto maintenant = format::lireInstant("2026-01-01T10:00:00Z");
    const essai::HorlogeA horloge(maintenant);
    const std::string depuis = format::depuis("2026-01-01T09:53:00Z");
    ASSERT_NE(depuis, "");
    const Json ouverte{{"session", "s1"}, {"depuis", "2026-01-01T09:53:00Z"}};
    auto avec = [](Json t, const char* cle, Json v) {
        t[cle] = std::move(v);
        return t;
    };
    const struct {
        const char* nom;
        Json table;
        std::string attendu;
    } cas[] = {
        {"rien", Json{{"id", "T1"}}, ""},
        {"places", Json{{"places", 4}}, "4 pl."},
        {"places en réel", Json{{"places", 4.0}}, "4 pl."},
        {"places en texte", Json{{"places", "4"}}, ""},
        {"ouverte, rien à payer", avec(ouverte, "reste_a_payer", 0), depuis},
        {"ouverte sans reste", ouverte, depuis},
        {"reste", avec(ouverte, "reste_a_payer", 12500), format::montant(12500)},
        {"reste en réel", avec(ouverte, "reste_a_payer", 12500.0), format::montant(12500)},
        // A real past the 64-bit range is no amount.
        {"reste hors limites", avec(ouverte, "reste_a_payer", 1e300), depuis},
        {"depuis d’un autre type", Json{{"session", "s1"}, {"depuis", 3}}, format::depuis(std::nullopt)},
        {"pas un objet", Json::array({1}), ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(legendeTable(c.table), c.attendu) << c.nom;
}

TEST(TablesSalle, IdPlaceEtEtat) {
    const Json t{{"id", "t1"}, {"plan_x", 120.5}, {"plan_y", "10"}, {"couleur", "occupee"}};
    EXPECT_EQ(idTable(t), "t1");
    EXPECT_EQ(idTable(Json{{"id", 7}}), "7");
    EXPECT_EQ(idTable(Json::object()), "");
    EXPECT_EQ(coordonneeTable(t, "plan_x"), 120.5);
    EXPECT_EQ(coordonneeTable(t, "plan_y"), std::nullopt);
    EXPECT_EQ(etatTable(t), "occupee");
    EXPECT_EQ(etatTable(Json{{"couleur", 3}}), "");
    EXPECT_EQ(etatTable(Json::object()), std::nullopt);
    EXPECT_EQ(idTable(Json("t1")), "");
}
