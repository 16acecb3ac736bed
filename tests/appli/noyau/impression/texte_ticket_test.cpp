#include "noyau/impression/texte_ticket.h"

#include <gtest/gtest.h>

using namespace impression;

TEST(TexteTicket, Propre) {
    const std::pair<const char*, const char*> cas[] = {
        {"a\u00A0b\u202Fc\u2009d\u2007e\tf", "a b c d e f"},
        {"l\u2019eau \u2018x\u2019 \u02BC", "l'eau 'x' '"},
        {"\u201Cdit\u201D", "\"dit\""},
        {"a\u2013b\u2014c\u2212d\u2022e", "a-b-c-d-e"},
        {"Attendez\u2026", "Attendez..."},
        {"c\u0153ur \u0152uvre", "coeur OEuvre"},
        {"Crème « brûlée »", "Crème « brûlée »"},
    };
    for (const auto& [entree, attendu] : cas)
        EXPECT_EQ(propre(std::string(entree)), attendu) << entree;
}

TEST(TexteTicket, Couper) {
    using Lignes = std::vector<std::string>;
    EXPECT_EQ(couper("un deux trois quatre", 9), (Lignes{"un deux", "trois", "quatre"}));
    EXPECT_EQ(couper("  ", 10), (Lignes{""}));
    EXPECT_EQ(couper("", 10), (Lignes{""}));
    EXPECT_EQ(couper("a\n\nb", 10), (Lignes{"a", "", "b"}));
    EXPECT_EQ(couper("ab abcdefghij c", 4), (Lignes{"ab", "abcd", "efgh", "ij c"}));
    // Below a width of 1 the text comes back whole, not even cleaned.
    EXPECT_EQ(couper("a\u202Fb c", 0), (Lignes{"a\u202Fb c"}));
    EXPECT_EQ(couper("a\u202Fb", 3), (Lignes{"a b"}));
    // Widths count UTF-16 units: a character outside the basic plane counts two and may be cut.
    const auto moities = couper(u"\U0001F37A\U0001F37A", 3);
    ASSERT_EQ(moities.size(), 2u);
    EXPECT_EQ(moities[0].size(), 3u);
    Octets o;
    encoder(moities[0], false, o);
    encoder(moities[1], false, o);
    EXPECT_EQ(o, (Octets{'?', '?', '?'}));
    // A lone surrogate survives the trip through UTF-8.
    EXPECT_EQ(versUtf16(versUtf8(moities[1])), moities[1]);
}

TEST(TexteTicket, Utf8Invalide) {
    // Broken sequences read as U+FFFD, each printing as "?".
    EXPECT_EQ(encoder("a\xC3"
                      "b\xFF\xE2\x82",
                      false),
              (Octets{'a', '?', 'b', '?', '?', '?'}));
    EXPECT_EQ(encoder("\xC3\xA9", false), (Octets{130}));
}
