#include "noyau/cle_appareil.h"

#include <botan/base64.h>
#include <botan/bigint.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/hex.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>

#include <array>
#include <stdexcept>

namespace {

// The curve's domain parameters, created at first use and shared.
const Botan::EC_Group& groupe() {
    static const Botan::EC_Group p256("secp256r1");
    return p256;
}

// SubjectPublicKeyInfo header: id-ecPublicKey, named curve prime256v1, then a 66-byte bit string.
constexpr std::array<uint8_t, 26> prefixeSpki = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48,
                                                 0xCE, 0x3D, 0x02, 0x01, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                                 0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};

bool chiffreHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

struct CleAppareil::Prive {
    Prive(Botan::RandomNumberGenerator& rng, const Botan::BigInt& d) : cle(rng, groupe(), d) {}
    explicit Prive(Botan::RandomNumberGenerator& rng) : cle(rng, groupe()) {}
    Botan::ECDSA_PrivateKey cle;
};

CleAppareil::CleAppareil(std::shared_ptr<const Prive> d) : d(std::move(d)) {}
CleAppareil::CleAppareil(const CleAppareil&) = default;
CleAppareil& CleAppareil::operator=(const CleAppareil&) = default;
CleAppareil::CleAppareil(CleAppareil&&) noexcept = default;
CleAppareil& CleAppareil::operator=(CleAppareil&&) noexcept = default;
CleAppareil::~CleAppareil() = default;

CleAppareil CleAppareil::creer() {
    // The system generator draws every byte from the kernel's secure source; the key generator
    // takes d uniformly in [1, n−1].
    Botan::System_RNG rng;
    return CleAppareil(std::make_shared<const Prive>(rng));
}

CleAppareil CleAppareil::depuisHex(std::string_view texte) {
    if (texte.empty()) throw std::invalid_argument("Clé privée vide");
    for (const char c : texte) {
        if (!chiffreHex(c)) throw std::invalid_argument("Clé privée : texte non hexadécimal");
    }
    const Botan::BigInt scalaire("0x" + std::string(texte));
    if (scalaire.is_zero() || scalaire >= groupe().get_order())
        throw std::invalid_argument("Clé privée hors de l’intervalle de la courbe P-256");
    Botan::System_RNG rng;
    return CleAppareil(std::make_shared<const Prive>(rng, scalaire));
}

std::string CleAppareil::enHex() const {
    const Botan::secure_vector<uint8_t> octets = Botan::BigInt::encode_1363(d->cle.private_value(), 32);
    return Botan::hex_encode(octets.data(), octets.size(), false);
}

std::string CleAppareil::publiqueSpki() const {
    std::vector<uint8_t> der(prefixeSpki.begin(), prefixeSpki.end());
    const std::vector<uint8_t> point = d->cle.public_point().encode(Botan::PointGFp::UNCOMPRESSED);
    der.insert(der.end(), point.begin(), point.end());
    return Botan::base64_encode(der);
}

std::string CleAppareil::signer(std::string_view octets) const {
    // Botan's ECDSA takes its nonce from RFC 6979 (HMAC-SHA-256): the random generator only blinds
    // the computation and does not change the result. IEEE 1363 form: r then s, 32 bytes each.
    Botan::System_RNG rng;
    Botan::PK_Signer signataire(d->cle, rng, "EMSA1(SHA-256)", Botan::IEEE_1363);
    const std::vector<uint8_t> signature =
        signataire.sign_message(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(), rng);
    return Botan::base64_encode(signature);
}
