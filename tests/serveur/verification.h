// What the fake server checks of a device's key and of an operation's signature (ECDSA P-256 over
// SHA-256, r‖s in base64). A high s is valid: devices do not normalise their signatures.
#pragma once

#include <string>

namespace essai {

// Whether the text is the base64 of a P-256 public key in DER SubjectPublicKeyInfo form.
bool clePubliqueValide(const std::string& spkiBase64);
bool signatureValide(const std::string& spkiBase64, const std::string& octets,
                     const std::string& signatureBase64);

} // namespace essai
