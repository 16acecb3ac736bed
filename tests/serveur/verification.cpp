/*
 * Checks a device's public key and a signature on an operation using Botan. Both entry points go
 * through one loader. It decodes the base64, parses the DER SubjectPublicKeyInfo, and keeps the
 * key only if it is ECDSA on secp256r1. Any exception or other kind of key gives null, which each
 * caller turns into false.
 */
#include "serveur/verification.h"

#include <botan/base64.h>
#include <botan/ecdsa.h>
#include <botan/pubkey.h>
#include <botan/x509_key.h>

#include <memory>

namespace essai {
namespace {

// Returns null rather than throwing, so callers only test the pointer.
std::unique_ptr<Botan::ECDSA_PublicKey> charger(const std::string& spkiBase64) {
    try {
        const Botan::secure_vector<uint8_t> der = Botan::base64_decode(spkiBase64);
        std::unique_ptr<Botan::Public_Key> cle(
            Botan::X509::load_key(std::vector<uint8_t>(der.begin(), der.end())));
        auto* ecdsa = dynamic_cast<Botan::ECDSA_PublicKey*>(cle.get());
        // An RSA key or an ECDSA key on another curve is refused here as well as a malformed one.
        if (!ecdsa || ecdsa->domain().get_curve_oid() != Botan::OID::from_string("secp256r1")) return nullptr;
        // Ownership passes from the generic pointer to the returned one; without the release both
        // would delete the same key.
        cle.release();
        return std::unique_ptr<Botan::ECDSA_PublicKey>(ecdsa);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

bool clePubliqueValide(const std::string& spkiBase64) {
    return charger(spkiBase64) != nullptr;
}

bool signatureValide(const std::string& spkiBase64, const std::string& octets,
                     const std::string& signatureBase64) {
    const auto cle = charger(spkiBase64);
    if (!cle) return false;
    try {
        const Botan::secure_vector<uint8_t> signature = Botan::base64_decode(signatureBase64);
        // A P-256 signature in IEEE 1363 form is r and s as 32 bytes each, so any other length is
        // refused before verifying.
        if (signature.size() != 64) return false;
        Botan::PK_Verifier verificateur(*cle, "EMSA1(SHA-256)", Botan::IEEE_1363);
        return verificateur.verify_message(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(),
                                           signature.data(), signature.size());
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace essai
