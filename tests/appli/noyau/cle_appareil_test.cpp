/*
 * Checks the device key: a P-256 ECDSA private scalar read from or written as hex, a public key
 * exported as base64 SPKI DER, and deterministic signatures returned as base64 of r followed by s.
 * Known-answer vectors fix the exact signature bytes and public point. Each signature is also
 * verified separately by decoding the SPKI text with Botan, so signer and publiqueSpki must stay
 * consistent.
 */
#include "noyau/cle_appareil.h"

#include <botan/base64.h>
#include <botan/hex.h>
#include <botan/pubkey.h>
#include <botan/x509_key.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The P-256 key of the deterministic-ECDSA reference vectors (RFC 6979, A.2.5).
constexpr const char* cleReference = "C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";
// The tests expect these same first 26 DER bytes both from the reference key and from a freshly
// created one.
constexpr const char* prefixeSpki = "3059301306072a8648ce3d020106082a8648ce3d030107034200";

// Copies the decoded bytes into a plain vector so hex() and the size checks can index them.
std::vector<uint8_t> base64(const std::string& texte) {
    const Botan::secure_vector<uint8_t> octets = Botan::base64_decode(texte);
    return {octets.begin(), octets.end()};
}

// Writes longueur bytes starting at debut as lowercase hex, matching the reference strings. The
// range is not checked, so each caller asserts the buffer size first.
std::string hex(const std::vector<uint8_t>& octets, size_t debut, size_t longueur) {
    return Botan::hex_encode(octets.data() + debut, longueur, false);
}

// Verifies with Botan over the public key decoded from the SPKI text, as the server does.
bool verifie(const CleAppareil& cle, const std::string& octets, const std::string& signature) {
    const std::vector<uint8_t> der = base64(cle.publiqueSpki());
    const std::unique_ptr<Botan::Public_Key> publique(Botan::X509::load_key(der));
    // IEEE_1363 expects fixed-length r followed by s, the same 64-byte layout signer produces,
    // rather than a DER sequence.
    Botan::PK_Verifier verificateur(*publique, "EMSA1(SHA-256)", Botan::IEEE_1363);
    const std::vector<uint8_t> sig = base64(signature);
    return verificateur.verify_message(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(),
                                       sig.data(), sig.size());
}

} // namespace

TEST(CleAppareil, SignatureDeterministeSelonLesVecteursRfc6979) {
    struct Cas {
        const char* message;
        const char* r;
        const char* s;
    };
    // The "sample" s lies above n/2: it must come out as computed, not folded to the low half.
    const Cas cas[] = {
        {"sample", "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716",
         "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8"},
        {"test", "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367",
         "019f4113742a2b14bd25926b49c649155f267e60d3814b4c0cc84250e46f0083"},
    };
    const CleAppareil cle = CleAppareil::depuisHex(cleReference);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        const std::string signature = cle.signer(c.message);
        // 64 bytes make 21 full base64 groups plus one leftover byte. That gives 22 groups of 4,
        // so 88 characters ending in two '=' padding characters.
        EXPECT_EQ(signature.size(), 88u);
        EXPECT_EQ(signature.substr(86), "==");
        const std::vector<uint8_t> rs = base64(signature);
        ASSERT_EQ(rs.size(), 64u);
        EXPECT_EQ(hex(rs, 0, 32), c.r);
        EXPECT_EQ(hex(rs, 32, 32), c.s);
        // Signing the same message again must give identical bytes, because the nonce is derived
        // from the key and the message.
        EXPECT_EQ(cle.signer(c.message), signature);
        EXPECT_TRUE(verifie(cle, c.message, signature));
    }
}

TEST(CleAppareil, ClePubliqueSpkiDeReference) {
    const CleAppareil cle = CleAppareil::depuisHex(cleReference);
    const std::string spki = cle.publiqueSpki();
    // 91 DER bytes are 30 full groups plus one leftover byte, giving 31 groups and 124 characters.
    // The 91 bytes are 26 prefix bytes, the 0x04 uncompressed-point marker, a 32-byte X and a
    // 32-byte Y.
    EXPECT_EQ(spki.size(), 124u);
    const std::vector<uint8_t> der = base64(spki);
    ASSERT_EQ(der.size(), 91u);
    EXPECT_EQ(hex(der, 0, 26), prefixeSpki);
    EXPECT_EQ(der[26], 0x04);
    EXPECT_EQ(hex(der, 27, 32), "60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6");
    EXPECT_EQ(hex(der, 59, 32), "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
    // Botan reads the same text as a P-256 public key.
    const std::unique_ptr<Botan::Public_Key> publique(Botan::X509::load_key(der));
    EXPECT_EQ(publique->algo_name(), "ECDSA");
}

TEST(CleAppareil, CleNeuveSigneEtSeRelitDepuisSonTexte) {
    const CleAppareil cle = CleAppareil::creer();
    const std::string texte = cle.enHex();
    ASSERT_EQ(texte.size(), 64u);
    // A new key is 32 bytes written as 64 lowercase hex digits, and two new keys must differ.
    EXPECT_EQ(texte.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(CleAppareil::creer().enHex(), texte);

    const std::vector<uint8_t> der = base64(cle.publiqueSpki());
    ASSERT_EQ(der.size(), 91u);
    EXPECT_EQ(hex(der, 0, 26), prefixeSpki);
    EXPECT_EQ(der[26], 0x04);

    const CleAppareil relue = CleAppareil::depuisHex(texte);
    EXPECT_EQ(relue.enHex(), texte);
    EXPECT_EQ(relue.publiqueSpki(), cle.publiqueSpki());
    const std::string octets = R"({"id":"x","seq_appareil":1})";
    EXPECT_EQ(relue.signer(octets), cle.signer(octets));
    EXPECT_TRUE(verifie(cle, octets, cle.signer(octets)));
    // One trailing space changes the signed bytes, so the same signature must fail to verify.
    EXPECT_FALSE(verifie(cle, octets + " ", cle.signer(octets)));

    // Copies share the same key.
    const CleAppareil copie = cle;
    EXPECT_EQ(copie.enHex(), texte);
}

TEST(CleAppareil, ScalaireCourtGardeSesZerosEnTete) {
    const struct {
        const char* texte;
        const char* hex;
    } cas[] = {
        {"1", "0000000000000000000000000000000000000000000000000000000000000001"},
        {"00ABCdef", "0000000000000000000000000000000000000000000000000000000000abcdef"},
        {"0000C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721",
         "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721"},
        // n − 1, the largest scalar.
        {"FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632550",
         "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632550"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        // depuisHex accepts fewer than 64 digits, extra leading zeros beyond 64 digits, and either
        // case. enHex pads the result back to exactly 64 lowercase digits.
        const CleAppareil cle = CleAppareil::depuisHex(c.texte);
        EXPECT_EQ(cle.enHex(), c.hex);
        EXPECT_EQ(CleAppareil::depuisHex(cle.enHex()).publiqueSpki(), cle.publiqueSpki());
        EXPECT_TRUE(verifie(cle, "x", cle.signer("x")));
    }
}

TEST(CleAppareil, TexteInvalideRefuse) {
    // Refused inputs are empty or non-hex text, a 0x prefix, spaces, a sign, zero of any width,
    // and scalars from the curve order n upward, including a 65-digit value above n.
    for (const char* texte : {"", "xyz", "0x12", "12 34", "-1", "0", "0000",
                              // n and above
                              "FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551",
                              "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                              "1FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632550"}) {
        SCOPED_TRACE(texte);
        EXPECT_THROW(CleAppareil::depuisHex(texte), std::invalid_argument);
    }
}

TEST(CleAppareil, MoitiesDeSignatureGardentLeursZerosEnTete) {
    // Signatures are deterministic, so the search always stops on the same message: one whose r or s
    // is below 2^248 and must still be written on 32 bytes.
    const CleAppareil cle = CleAppareil::depuisHex(cleReference);
    bool rCourt = false, sCourt = false;
    // Each half has a zero top byte with probability of about 1/256, so a few hundred messages
    // usually find both kinds. The loop stops once both are seen, and 5000 caps the search.
    for (int i = 0; i < 5000 && !(rCourt && sCourt); ++i) {
        const std::string message = "message " + std::to_string(i);
        const std::string signature = cle.signer(message);
        const std::vector<uint8_t> rs = base64(signature);
        ASSERT_EQ(signature.size(), 88u);
        ASSERT_EQ(rs.size(), 64u);
        // A zero first byte means that half is below 2^248 but was still padded to 32 bytes, as
        // the 64-byte length checked above shows. Only these signatures are verified.
        if (rs[0] == 0 || rs[32] == 0) {
            rCourt = rCourt || rs[0] == 0;
            sCourt = sCourt || rs[32] == 0;
            EXPECT_TRUE(verifie(cle, message, signature)) << message;
        }
    }
    EXPECT_TRUE(rCourt);
    EXPECT_TRUE(sCourt);
}
