// The customers search: what a text finds, and that the prepared keys, the one-character answers and
// the narrowing as the text grows find exactly what a plain comparison with every customer finds.
#include "patron/clients/recherche_clients.h"

#include "noyau/lecture.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<std::reference_wrapper<const Json>> listeDe(const Json& clients) {
    return lecture::objets(clients);
}

// What the search must find, one customer at a time: the lowered name holds the trimmed, lowered
// text, or the number's digits hold its digits.
std::vector<int> attendus(const Json& clients, const std::string& recherche) {
    const auto chiffres = [](const QString& t) {
        QString d;
        for (const QChar c : t)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
        return d;
    };
    const QString s = QString::fromStdString(recherche).trimmed().toLower();
    const QString d = chiffres(s);
    std::vector<int> v;
    for (int i = 0; i < int(clients.size()); ++i) {
        const Json& c = clients[size_t(i)];
        if (s.isEmpty() || QString::fromStdString(lecture::texte(c, "nom")).toLower().contains(s) ||
            (!d.isEmpty() && chiffres(QString::fromStdString(lecture::texte(c, "telephone"))).contains(d)))
            v.push_back(i);
    }
    return v;
}

TEST(RechercheClients, NomsEtNumeros) {
    const Json clients = Json::array({
        {{"nom", "Awa Koné"}, {"telephone", "+229 01 96 77 88 99"}},
        {{"nom", "ÉMILE Adjovi"}, {"telephone", "+22997000001"}},
        {{"nom", "Client 7"}, {"telephone", "+229 01 96 00 00 07"}},
        {{"nom", ""}, {"telephone", "+229 01 97 12 34 56"}},
        {{"nom", "Koffi"}},
        {{"telephone", "7"}},
    });
    const std::pair<const char*, std::vector<int>> cas[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"  ", {0, 1, 2, 3, 4, 5}},
        {"k", {0, 4}},
        {" KON ", {0}},
        {"kon\u00e9", {0}},
        {"\u00e9mile", {1}},
        {"\u00c9MI", {1}},
        {"7", {0, 1, 2, 3, 5}},
        {"77 88", {0}},          // digits across the number's spaces
        {"96-77", {0}},
        {"client 7", {0, 1, 2, 3, 5}}, // the digit finds numbers holding a 7
        {"client", {2}},
        {"xyz", {}},
        {"\u00e0", {}},
    };
    for (const auto& [texte, attendu] : cas) {
        RechercheClients r(listeDe(clients));
        EXPECT_EQ(r.correspondants(texte), attendu) << texte;
        EXPECT_EQ(attendus(clients, texte), attendu) << texte; // the plain comparison agrees
    }
}

// A text typed, grown, shrunk and replaced, letter by letter, on one search kept between keystrokes,
// over many customers with short names from few letters (so most texts find several): each answer is
// the plain comparison's.
TEST(RechercheClients, LaFrappeTrouveCeQueTrouveLaComparaisonDeChacun) {
    std::mt19937 hasard(44);
    const std::string lettres[] = {"a", "b", "k", " ", "1", "7", "\u00e9", "\u00c9", "-"};
    const auto tirer = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += lettres[hasard() % std::size(lettres)];
        return t;
    };
    Json clients = Json::array();
    for (int i = 0; i < 400; ++i) {
        Json c{{"nom", tirer(int(hasard() % 6))}};
        if (i % 5) c["telephone"] = "+229 01 " + std::to_string(hasard() % 1000000);
        clients.push_back(c);
    }
    RechercheClients r(listeDe(clients));
    std::string texte;
    for (int pas = 0; pas < 2000; ++pas) {
        const unsigned geste = hasard() % 10;
        if (geste < 6) {
            texte += tirer(1);
        } else if (geste < 9) {
            // Erase one character, whole (the accented letters are two bytes).
            while (!texte.empty() && (static_cast<unsigned char>(texte.back()) & 0xC0) == 0x80) texte.pop_back();
            if (!texte.empty()) texte.pop_back();
        } else {
            texte = tirer(int(hasard() % 3));
        }
        ASSERT_EQ(r.correspondants(texte), attendus(clients, texte)) << "pas " << pas << " : « " << texte << " »";
    }
}

} // namespace
