/*
 * Tests the `lecture` readers of server JSON (texte, objet, membre, entier and objets) against
 * wrong types, missing keys, null values and non-object parents. Each case must fall back to the
 * default or to an empty result. The `entier` cases probe the edges of the int64 range, including
 * doubles near ±2^63.
 */
#include "noyau/lecture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Whatever the server sends, a reader gives a value or its default and never throws.
TEST(Lecture, TexteEtObjet) {
    const Json objet{{"nom", "Chez Awa"}, {"role", 7}, {"vide", nullptr}, {"caisse", {{"id", "c1"}}},
                     {"liste", Json::array()}};
    EXPECT_EQ(lecture::texte(objet, "nom"), "Chez Awa");
    // A number under a text key gives the default, not the number written as text.
    EXPECT_EQ(lecture::texte(objet, "role"), "");
    EXPECT_EQ(lecture::texte(objet, "role", "?"), "?");
    EXPECT_EQ(lecture::texte(objet, "vide"), "");
    EXPECT_EQ(lecture::texte(objet, "absent", "—"), "—");
    EXPECT_EQ(lecture::texte(Json("seul")), "seul");
    // An array parent has no members, so the key lookup gives the default.
    EXPECT_EQ(lecture::texte(Json::array({"a"}), "nom"), "");

    EXPECT_EQ(lecture::objet(objet, "caisse"), (Json{{"id", "c1"}}));
    // An array under the key is not an object, so the result is an empty object.
    EXPECT_EQ(lecture::objet(objet, "liste"), Json::object());
    EXPECT_EQ(lecture::objet(objet, "absent"), Json::object());
    EXPECT_EQ(lecture::objet(Json(3)), Json::object());
    // `membre` on a non-object gives null.
    EXPECT_EQ(lecture::membre(Json("x"), "nom"), nullptr);
}

TEST(Lecture, Entier) {
    const double inf = std::numeric_limits<double>::infinity();
    // A double is accepted only if it is whole and within int64. 9223372036854775808.0 is 2^63,
    // one past INT64_MAX, so it is refused. -2^63 is exactly INT64_MIN, so it is kept.
    // 9223372036854774784.0 is 2^63 − 1024, the largest double below 2^63, so it is kept.
    const struct {
        Json valeur;
        std::optional<std::int64_t> attendu;
    } cas[] = {
        {Json(1500), 1500},
        {Json(-25), -25},
        {Json(1500.0), 1500},
        {Json(-0.0), 0},
        {Json(1500.5), std::nullopt},
        {Json(INT64_MAX), INT64_MAX},
        {Json(INT64_MIN), INT64_MIN},
        {Json(std::uint64_t{9223372036854775808u}), std::nullopt},
        {Json(9223372036854775808.0), std::nullopt},
        {Json(-9223372036854775808.0), INT64_MIN},
        {Json(9223372036854774784.0), 9223372036854774784},
        {Json(1e300), std::nullopt},
        {Json(inf), std::nullopt},
        {Json(-inf), std::nullopt},
        {Json(std::nan("")), std::nullopt},
        {Json("1500"), std::nullopt},
        {Json(true), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json::array({1}), std::nullopt},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur.dump());
        EXPECT_EQ(lecture::entier(c.valeur), c.attendu);
        // Each value is also read through a key, which must give the same answer.
        EXPECT_EQ(lecture::entier(Json{{"montant", c.valeur}}, "montant"), c.attendu);
    }
    EXPECT_EQ(lecture::entier(Json::object(), "montant"), std::nullopt);
    // A key on a non-object parent gives nullopt.
    EXPECT_EQ(lecture::entier(Json(5), "montant"), std::nullopt);
}

TEST(Lecture, ListeDObjets) {
    // The array mixes objects with a number, a string and a null. Only the two objects are kept,
    // in their original order.
    const Json objet{{"lignes", Json::array({Json{{"id", "l1"}}, 3, "x", nullptr, Json{{"id", "l2"}}})},
                     {"pas_liste", Json{{"id", "l3"}}}};
    const auto lignes = lecture::objets(objet, "lignes");
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lecture::texte(lignes[0], "id"), "l1");
    EXPECT_EQ(lecture::texte(lignes[1], "id"), "l2");
    EXPECT_TRUE(lecture::objets(objet, "pas_liste").empty());
    EXPECT_TRUE(lecture::objets(objet, "absent").empty());
    EXPECT_TRUE(lecture::objets(Json("x")).empty());
    // Without a key, `objets` reads the given array itself.
    EXPECT_EQ(lecture::objets(objet.at("lignes")).size(), 2u);
}
