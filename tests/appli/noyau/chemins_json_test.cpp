/*
 * Checks the path and link helpers and the depth-limited JSON decoder. segment percent-encodes one
 * path segment so no reserved character can split or redirect a path. avecRequete and lien append
 * percent-encoded query parameters. decoderJson returns a discarded value for malformed or
 * over-nested input.
 */
#include "noyau/chemins.h"
#include "noyau/json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(Chemins, UnSegmentResteUnSegment) {
    const struct {
        const char* valeur;
        const char* segment;
    } cas[] = {
        {"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"},
        {"a/b", "a%2Fb"},
        {"../x", "..%2Fx"},
        {"a?b#c", "a%3Fb%23c"},
        {"1+1 %", "1%2B1%20%25"},
        {"é", "%C3%A9"},
        {"...", "..."},
        {"a.b", "a.b"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(chemins::segment(c.valeur), c.segment) << c.valeur;
    // An empty segment would vanish from the path, and '.' or '..' would resolve as the current or
    // parent directory, so these three are refused; '...' has no such meaning and is kept.
    for (const char* valeur : {"", ".", ".."})
        EXPECT_THROW(chemins::segment(valeur), std::invalid_argument) << valeur;
}

TEST(Chemins, RequetesEtLiens) {
    EXPECT_EQ(chemins::avecRequete("/equipe/reservations", {}), "/equipe/reservations");
    EXPECT_EQ(chemins::avecRequete("/equipe/reservations", {{"date", "2026-12-14"}}),
              "/equipe/reservations?date=2026-12-14");
    // A value typed by a person never adds a parameter nor cuts the link.
    EXPECT_EQ(chemins::avecRequete("/clients", {{"q", "a+b&c=d#e f"}, {"page", "2"}}),
              "/clients?q=a%2Bb%26c%3Dd%23e%20f&page=2");
    // lien writes a space as %20, not '+', so a literal '+' must become %2B. A tel: target passes
    // unchanged, while plain text that is not a link yields an empty string.
    EXPECT_EQ(chemins::lien("https://wa.me/22997000000", {{"text", "Bonjour & merci +1 #2 ?"}}),
              "https://wa.me/22997000000?text=Bonjour%20%26%20merci%20%2B1%20%232%20%3F");
    EXPECT_EQ(chemins::lien("https://wa.me/22997000000", {{"text", "Reçu : 1 500 F"}}),
              "https://wa.me/22997000000?text=Re%C3%A7u%20%3A%201%20500%20F");
    EXPECT_EQ(chemins::lien("tel:+22997000000"), "tel:+22997000000");
    EXPECT_EQ(chemins::lien("pas une adresse"), "");
}

TEST(DecoderJson, RefuseLesImbricationsTropProfondes) {
    const auto imbrique = [](int n, char ouvre, char ferme) {
        return std::string(static_cast<std::size_t>(n), ouvre) + std::string(static_cast<std::size_t>(n), ferme);
    };
    EXPECT_TRUE(decoderJson(imbrique(kProfondeurJsonMax, '[', ']')).is_array());
    // Exactly kProfondeurJsonMax nested arrays parse; one level more is discarded.
    EXPECT_TRUE(decoderJson(imbrique(kProfondeurJsonMax + 1, '[', ']')).is_discarded());
    // What crashed the device: tens of kilobytes of "[", closed or not.
    EXPECT_TRUE(decoderJson(imbrique(200'000, '[', ']')).is_discarded());
    EXPECT_TRUE(decoderJson(std::string(200'000, '[')).is_discarded());
    std::string objets;
    // The loop runs kProfondeurJsonMax + 1 times, so the objects nest one level past the limit and
    // must be discarded like the arrays.
    for (int i = 0; i <= kProfondeurJsonMax; ++i)
        objets += R"({"a":)";
    objets += "1" + std::string(static_cast<std::size_t>(kProfondeurJsonMax) + 1, '}');
    EXPECT_TRUE(decoderJson(objets).is_discarded());

    // Brackets inside texts do not nest anything.
    const std::string texte = "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]";
    const Json lu = decoderJson(texte);
    ASSERT_TRUE(lu.is_array());
    EXPECT_EQ(lu.at(0).get<std::string>().size(), 2001u);

    EXPECT_EQ(decoderJson(R"({"a":[1,{"b":null}]})"), (Json{{"a", Json::array({1, Json{{"b", nullptr}}})}}));
    // Empty input, an unclosed object and stray closers all come back as discarded values instead
    // of throwing.
    EXPECT_TRUE(decoderJson("").is_discarded());
    EXPECT_TRUE(decoderJson("{").is_discarded());
    EXPECT_TRUE(decoderJson("]]]]").is_discarded());
}
