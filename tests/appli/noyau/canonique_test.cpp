/*
 * Checks the canonical JSON writer through a thin wrapper. Members are sorted by code point with
 * no spaces, the top-level signature, epoque, seq_lieu and preuves members are dropped while
 * nested ones stay, texts are escaped minimally, and only integers are accepted. A refusal
 * surfaces as std::invalid_argument, and each case compares its message word for word.
 */
#include "noyau/canonique.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

std::string ecrit(const Json& valeur) {
    return canonique::canonique(valeur);
}

// Returns the exception text so a failed EXPECT_EQ shows the actual message. A value that writes
// without throwing yields the sentinel text, which matches no expected refusal, so that case fails
// visibly.
std::string refusDe(const Json& valeur) {
    try {
        ecrit(valeur);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(aucune erreur)";
}

} // namespace

TEST(Canonique, ExempleEtOrdreDesMembres) {
    Json objet = Json::object();
    objet["b"] = Json::array({1, nullptr});
    objet["a"] = "é\n";
    EXPECT_EQ(ecrit(objet), "{\"a\":\"é\\n\",\"b\":[1,null]}");
    // octetsCanoniques must give exactly the same bytes as canonique for the same value.
    EXPECT_EQ(canonique::octetsCanoniques(objet), ecrit(objet));

    // Keys compare by code point (= UTF-8 bytes), a prefix first; U+FF61 comes before U+1F600 even
    // though UTF-16 would order them the other way.
    const Json cles = Json::parse(R"({"é":1,"b":2,"ab":3,"a":4,"A":5,"z":6,"😀":7,"｡":8,"":9})");
    EXPECT_EQ(ecrit(cles), R"({"":9,"A":5,"a":4,"ab":3,"b":2,"z":6,"é":1,"｡":8,"😀":7})");
}

TEST(Canonique, EnveloppeIndependanteDeLOrdreEtSansSignature) {
    const Json enveloppe = Json::parse(R"({
        "id": "0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b", "type": "commande.envoyer",
        "etablissement": "e1", "appareil": "a1", "seq_appareil": 12, "auteur": null,
        "validateur": null, "horodatage_appareil": "2025-01-02T03:04:05.678Z",
        "donnees": {"lignes": [{"plat": "p1", "quantite": 2, "signature": "gardée"}], "note": ""},
        "signature": "xyz==", "epoque": 3, "seq_lieu": 9, "preuves": {}})");
    // The same envelope with its members reordered, preuves non-empty, and signature, epoque and
    // seq_lieu absent must produce identical text, so the dropped members never affect the output.
    const Json melangee = Json::parse(R"({
        "preuves": {"a": 1}, "donnees": {"note": "", "lignes": [{"signature": "gardée", "quantite": 2, "plat": "p1"}]},
        "horodatage_appareil": "2025-01-02T03:04:05.678Z", "validateur": null, "auteur": null,
        "seq_appareil": 12, "appareil": "a1", "etablissement": "e1", "type": "commande.envoyer",
        "id": "0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b"})");
    // Only the top-level signature goes; the signature inside donnees.lignes stays, and null
    // members such as auteur are kept rather than omitted.
    const std::string attendu =
        R"({"appareil":"a1","auteur":null,"donnees":{"lignes":[{"plat":"p1","quantite":2,"signature":"gardée"}],)"
        R"("note":""},"etablissement":"e1","horodatage_appareil":"2025-01-02T03:04:05.678Z",)"
        R"("id":"0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b","seq_appareil":12,"type":"commande.envoyer","validateur":null})";
    EXPECT_EQ(ecrit(enveloppe), attendu);
    EXPECT_EQ(ecrit(melangee), attendu);
}

TEST(Canonique, EchappementDesTextes) {
    const struct {
        std::string texte;
        std::string ecrit;
    } cas[] = {
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\"\\", R"("\"\\")"},
        {std::string("\x00", 1), R"("\u0000")"},
        {"\x0b\x1f\x01", R"("\u000b\u001f\u0001")"},
        {"a/b\x7f", "\"a/b\x7f\""},
        {"é", "\"\xc3\xa9\""},
        {"€ 😀\u2028", "\"€ 😀\u2028\""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ecrit);
        EXPECT_EQ(ecrit(Json(c.texte)), c.ecrit);
        // Keys are written as texts too.
        EXPECT_EQ(ecrit(Json::object({{c.texte, true}})), "{" + c.ecrit + ":true}");
    }
}

TEST(Canonique, NombresEntiersSeulement) {
    Json valeurs = Json::array();
    valeurs.push_back(0);
    valeurs.push_back(-42);
    valeurs.push_back(std::numeric_limits<int64_t>::min());
    valeurs.push_back(std::numeric_limits<uint64_t>::max());
    valeurs.push_back(false);
    // Both ends of the 64-bit ranges print in full, and false stays a boolean rather than becoming
    // 0.
    EXPECT_EQ(ecrit(valeurs), "[0,-42,-9223372036854775808,18446744073709551615,false]");

    const std::string virgule = "Nombre à virgule interdit dans une opération";
    EXPECT_EQ(refusDe(Json(2.5)), virgule);
    // 2.0 is refused like 2.5, so the check follows the stored number type, not whether the value
    // is whole; 1.0 and 1e3 nested inside donnees are refused the same way.
    EXPECT_EQ(refusDe(Json(2.0)), virgule);
    EXPECT_EQ(refusDe(Json::parse(R"({"donnees":{"lignes":[{"poids":1.0}]}})")), virgule);
    EXPECT_EQ(refusDe(Json::parse(R"({"donnees":{"montant":1e3}})")), virgule);
    // A real number hidden under a dropped top-level member does not matter.
    EXPECT_EQ(ecrit(Json::parse(R"({"epoque":1.5,"a":1})")), R"({"a":1})");
}

TEST(Canonique, ValeursRefusees) {
    // Binary values are named in the message. Texts and keys must be valid UTF-8, so a truncated
    // sequence, an ill-formed three-byte sequence and a stray byte in a key all get the same
    // refusal.
    EXPECT_EQ(refusDe(Json::object({{"fichier", Json::binary({1, 2, 3})}})),
              "Valeur non prise en charge : binary");
    EXPECT_EQ(refusDe(Json(std::string("\xc3"))), "Texte UTF-8 invalide dans une opération");
    EXPECT_EQ(refusDe(Json(std::string("\xed\xa0\x80"))), "Texte UTF-8 invalide dans une opération");
    EXPECT_EQ(refusDe(Json::object({{std::string("\xff"), 1}})), "Texte UTF-8 invalide dans une opération");
}
