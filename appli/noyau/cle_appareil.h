// The device's P-256 key pair: generated at pairing, kept as its private scalar in secure
// storage, and used to sign the canonical bytes of every operation (ECDSA, RFC 6979 nonces).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class CleAppareil {
public:
    // A new key pair from the system's cryptographically secure random source.
    static CleAppareil creer();
    // The key pair of a private scalar written in hexadecimal, either letter case. Throws
    // std::invalid_argument for an empty or non-hexadecimal text, and for a scalar of 0 or not below
    // the group order.
    static CleAppareil depuisHex(std::string_view texte);

    // The private scalar, 64 lower-case hexadecimal digits.
    std::string enHex() const;
    // Base64 of the 91-byte DER SubjectPublicKeyInfo (124 characters).
    std::string publiqueSpki() const;
    // Base64 of r‖s (32 bytes each, big-endian), 88 characters; deterministic.
    std::string signer(std::string_view octets) const;

    CleAppareil(const CleAppareil&);
    CleAppareil& operator=(const CleAppareil&);
    CleAppareil(CleAppareil&&) noexcept;
    CleAppareil& operator=(CleAppareil&&) noexcept;
    ~CleAppareil();

private:
    struct Prive;
    explicit CleAppareil(std::shared_ptr<const Prive> d);
    std::shared_ptr<const Prive> d;
};
