/*
 * Tests the Imprimante record and ListeImprimantes. For Imprimante this covers reading from JSON
 * with defaults and range limits, writing back, and address checks. ListeImprimantes keeps
 * printers in the "imprimantes" setting through Reglages. ReglagesEnMemoire implements Reglages
 * over a map, counts reads and can fail writes. The list is loaded once, and each save or removal
 * writes the whole list back. An unreadable setting or a failed write leaves both the stored text
 * and the in-memory list unchanged.
 */
#include "noyau/impression/imprimante.h"
#include "noyau/impression/liste_imprimantes.h"

#include "commun/attendre.h"

#include <gtest/gtest.h>

#include <map>

using namespace impression;

namespace {

// The settings table in memory; can be told to fail its writes.
class ReglagesEnMemoire final : public Reglages {
public:
    // Counts reads so the tests can check that the setting is loaded only once.
    QCoro::Task<std::optional<std::string>> reglage(std::string cle) override {
        ++lectures;
        const auto it = valeurs.find(cle);
        co_return it == valeurs.end() ? std::nullopt : std::optional(it->second);
    }
    QCoro::Task<> poserReglage(std::string cle, std::string valeur) override {
        // Throws before touching the map, so a failed write leaves the stored text as it was.
        if (echouer) throw std::runtime_error("disque plein");
        valeurs[cle] = valeur;
        co_return;
    }
    std::map<std::string, std::string> valeurs;
    bool echouer = false;
    int lectures = 0;
};

Imprimante imprimante(std::string id, std::string nom) {
    Imprimante i(std::move(id));
    i.nom = std::move(nom);
    return i;
}

// 8-4-4-4-12 lower-case hexadecimal, version 7, RFC variant.
bool estUuid7(const std::string& id) {
    // Checks length 36, dashes at 8, 13, 18 and 23, and lower-case hex elsewhere. Index 14 must be
    // the version digit 7, and index 19 the variant, one of 8, 9, a or b.
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return id[14] == '7' && std::string("89ab").find(id[19]) != std::string::npos;
}

std::vector<std::string> ids(const std::vector<Imprimante>& liste) {
    std::vector<std::string> r;
    for (const auto& i : liste)
        r.push_back(i.id);
    return r;
}

} // namespace

TEST(Imprimante, DepuisLeJson) {
    // Only an id, an unknown connection, usages with a repeat, an unknown name and a non-text.
    const auto i = Imprimante::depuis(
        Json::parse(R"({"id":"p1","liaison":"infrarouge","usages":["bar","bar","salle",3]})"));
    EXPECT_EQ(i.id, "p1");
    EXPECT_EQ(i.nom, "");
    EXPECT_EQ(i.adresse, "");
    // An unknown liaison falls back to reseau, and the defaults are port 9100 and 48 columns. From
    // the usages only "bar" survives: the repeat, "salle" and 3 are dropped.
    EXPECT_EQ(i.liaison, Liaison::reseau);
    EXPECT_EQ(i.port, 9100);
    EXPECT_EQ(i.colonnes, 48);
    EXPECT_EQ(i.usages, std::vector<Usage>{Usage::bar});
    EXPECT_TRUE(i.automatique);
    EXPECT_FALSE(i.sansAccents);
    EXPECT_FALSE(i.tiroir);

    const auto j = Imprimante::depuis(Json::parse(
        R"({"id":"p2","nom":"Caisse","adresse":"POS-80","liaison":"windows","port":9101,"colonnes":32,)"
        R"("usages":["caisse","cuisine"],"automatique":false,"sans_accents":true,"tiroir":true})"));
    EXPECT_EQ(j.liaison, Liaison::windows);
    EXPECT_EQ(j.port, 9101);
    EXPECT_EQ(j.colonnes, 32);
    EXPECT_EQ(j.usages, (std::vector<Usage>{Usage::caisse, Usage::cuisine}));
    EXPECT_FALSE(j.automatique);
    EXPECT_TRUE(j.sansAccents);
    EXPECT_TRUE(j.tiroir);

    // Flags other than exactly true or false keep their defaults.
    const auto k =
        Imprimante::depuis(Json::parse(R"({"id":"p3","automatique":0,"sans_accents":"true","tiroir":1})"));
    EXPECT_TRUE(k.automatique);
    EXPECT_FALSE(k.sansAccents);
    EXPECT_FALSE(k.tiroir);
}

TEST(Imprimante, SansIdEnRecoitUnNouveau) {
    // A JSON without an id and a default-built Imprimante each get a fresh version-7 UUID.
    const auto a = Imprimante::depuis(Json::parse(R"({"nom":"Bar"})"));
    const Imprimante b;
    EXPECT_TRUE(estUuid7(a.id)) << a.id;
    EXPECT_TRUE(estUuid7(b.id)) << b.id;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(b.port, 9100);
}

TEST(Imprimante, ClesDeMauvaisType) {
    // Each text has a key of the wrong JSON type, including a port given as a string or as 9100.0,
    // or is not an object. Unlike the flags, these throw instead of taking the default.
    for (const char* texte :
         {R"({"id":5})", R"({"nom":["a"]})", R"({"adresse":1})", R"({"port":"9100"})", R"({"port":9100.0})",
          R"({"colonnes":true})", R"({"usages":"bar"})", R"("texte")"}) {
        EXPECT_THROW(Imprimante::depuis(Json::parse(texte)), std::invalid_argument) << texte;
    }
}

TEST(Imprimante, JsonDansLOrdreDuReglage) {
    Imprimante i("p1");
    i.nom = "Cuisine";
    i.adresse = "192.168.1.50";
    i.colonnes = 32;
    i.usages = {Usage::bar, Usage::cuisine};
    i.sansAccents = true;
    // json() writes keys in a fixed, non-alphabetical order, and depuis reads them back into an
    // equal Imprimante.
    EXPECT_EQ(
        i.json().dump(),
        R"({"id":"p1","nom":"Cuisine","adresse":"192.168.1.50","liaison":"reseau","port":9100,"colonnes":32,)"
        R"("usages":["bar","cuisine"],"automatique":true,"sans_accents":true,"tiroir":false})");
    EXPECT_EQ(Imprimante::depuis(i.json()), i);
}

TEST(Imprimante, AdressesEtBranchements) {
    // A network address must be four dotted decimal parts from 0 to 255, with surrounding spaces
    // and leading zeros allowed. Empty parts, signs, inner spaces, non-ASCII digits and parts over
    // three digits are rejected.
    const std::pair<const char*, bool> adresses[] = {
        {"10.0.0.7", true},    {"  10.0.0.7 ", true}, {"192.168.001.010", true}, {"255.255.255.255", true},
        {"10.0.0.300", false}, {"10.0.0", false},     {"10.0.0.1.5", false},     {"10.0.0.a", false},
        {"", false},           {"10..0.1", false},    {"10.0.0.1.", false},      {"1000.0.0.1", false},
        {"10.0.0.+1", false},  {"10 .0.0.1", false},  {"٠.٠.٠.٠", false},
    };
    for (const auto& [adresse, valable] : adresses) {
        EXPECT_EQ(adresseValable(adresse), valable) << adresse;
        EXPECT_EQ(branchementValable(Liaison::reseau, adresse), valable) << adresse;
    }
    // Other connections accept any address that is not blank.
    for (Liaison l : {Liaison::windows, Liaison::bluetooth, Liaison::usb}) {
        EXPECT_FALSE(branchementValable(l, "   ")) << nomLiaison(l);
        EXPECT_FALSE(branchementValable(l, "")) << nomLiaison(l);
        EXPECT_TRUE(branchementValable(l, "EPSON TM-T20")) << nomLiaison(l);
    }
}

TEST(ListeImprimantes, SansReglageLaListeEstVide) {
    ReglagesEnMemoire reglages;
    ListeImprimantes liste(reglages);
    EXPECT_TRUE(essai::attendre(liste.liste()).empty());
    EXPECT_TRUE(reglages.valeurs.empty());
    // Loaded once.
    essai::attendre(liste.liste());
    // The second liste() uses the loaded list, and reading an absent setting writes nothing.
    EXPECT_EQ(reglages.lectures, 1);
}

TEST(ListeImprimantes, EnregistrerEtRetirer) {
    ReglagesEnMemoire reglages;
    reglages.valeurs["imprimantes"] = texteImprimantes({imprimante("a", "Cuisine"), imprimante("b", "Bar")});
    ListeImprimantes liste(reglages);

    // A known id keeps its place; a new one goes last.
    auto modifiee = imprimante("a", "Cuisine chaude");
    EXPECT_EQ(ids(essai::attendre(liste.enregistrer(modifiee))), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ids(essai::attendre(liste.enregistrer(imprimante("c", "Caisse")))),
              (std::vector<std::string>{"a", "b", "c"}));
    const auto relue = imprimantesDepuisTexte(reglages.valeurs["imprimantes"]);
    EXPECT_EQ(ids(relue), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(relue[0].nom, "Cuisine chaude");

    // Removing an unknown id rewrites the same list.
    const std::string avant = reglages.valeurs["imprimantes"];
    reglages.valeurs["imprimantes"] = "[]"; // shows that it is written again
    EXPECT_EQ(ids(essai::attendre(liste.retirer("z"))), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(reglages.valeurs["imprimantes"], avant);
    EXPECT_EQ(ids(essai::attendre(liste.retirer("b"))), (std::vector<std::string>{"a", "c"}));
    // courante() holds the in-memory list after each change, and it is empty while none has
    // loaded.
    EXPECT_EQ(ids(*liste.courante()), (std::vector<std::string>{"a", "c"}));
}

TEST(ListeImprimantes, ReglageIllisibleNiEcraseNiRemplace) {
    // Text that is not JSON, a non-array, a non-object item and a port of the wrong type all make
    // liste() throw.
    for (const char* texte : {"pas du json", "{}", "[1]", R"([{"id":"a","port":"x"}])"}) {
        ReglagesEnMemoire reglages;
        reglages.valeurs["imprimantes"] = texte;
        ListeImprimantes liste(reglages);
        EXPECT_THROW(essai::attendre(liste.liste()), std::invalid_argument) << texte;
        // Saving or removing waits for the list: nothing is overwritten.
        EXPECT_THROW(essai::attendre(liste.enregistrer(imprimante("n", "Neuve"))), std::invalid_argument)
            << texte;
        EXPECT_THROW(essai::attendre(liste.retirer("a")), std::invalid_argument) << texte;
        EXPECT_EQ(reglages.valeurs["imprimantes"], texte);
        EXPECT_FALSE(liste.courante());
    }
}

TEST(ListeImprimantes, EcritureRateeLaisseLaListe) {
    ReglagesEnMemoire reglages;
    ListeImprimantes liste(reglages);
    essai::attendre(liste.enregistrer(imprimante("a", "Cuisine")));
    reglages.echouer = true;
    EXPECT_THROW(essai::attendre(liste.enregistrer(imprimante("b", "Bar"))), std::runtime_error);
    EXPECT_THROW(essai::attendre(liste.retirer("a")), std::runtime_error);
    // After the failed writes, memory still holds only "a", which matches what is stored.
    EXPECT_EQ(ids(*liste.courante()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ids(essai::attendre(liste.liste())), (std::vector<std::string>{"a"}));
}

// A stored list is read as it is: a width of millions of columns would lay every ticket out on it
// (seconds and gigabytes per ticket), so widths and ports are brought into range when read.
TEST(Imprimante, ColonnesEtPortRamenesDansLeurPlage) {
    const struct {
        const char* json;
        int port;
        int colonnes;
    } cas[] = {
        {R"({"port":9101,"colonnes":32})", 9101, 32},
        {R"({"port":65535,"colonnes":96})", 65535, 96},
        {R"({"port":1,"colonnes":16})", 1, 16},
        {R"({"port":0,"colonnes":61911111})", 9100, 96},
        {R"({"port":65536,"colonnes":0})", 9100, 16},
        {R"({"port":-9100,"colonnes":-48})", 9100, 16},
        {R"({"port":18446744073709551615,"colonnes":99999999999})", 9100, 96},
        {R"({"port":-9223372036854775808,"colonnes":-9223372036854775808})", 9100, 16},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.json);
        const Imprimante i = Imprimante::depuis(Json::parse(c.json));
        EXPECT_EQ(i.port, c.port);
        EXPECT_EQ(i.colonnes, c.colonnes);
    }
    // imprimantesDepuisTexte applies the same limit, colonnesMax, to each item of a stored list.
    const auto liste = imprimantesDepuisTexte(R"([{"id":"p","colonnes":61911111}])");
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].colonnes, Imprimante::colonnesMax);
}
