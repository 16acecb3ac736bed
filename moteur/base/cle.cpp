/*
 * Each method handles a string, an integer, or no value; no value gives an empty text and hash 0.
 */
#include "moteur/base/cle.h"

#include <functional>

namespace moteur {

std::string Cle::texte() const {
    if (auto* s = std::get_if<std::string>(&m_v)) return *s;
    if (auto* i = std::get_if<int64_t>(&m_v)) return std::to_string(*i);
    return {};
}

size_t Cle::hachage() const {
    if (auto* s = std::get_if<std::string>(&m_v)) return std::hash<std::string>{}(*s);
    // The XOR keeps an integer key from hashing like the raw integer.
    if (auto* i = std::get_if<int64_t>(&m_v)) return std::hash<int64_t>{}(*i) ^ 0x9e3779b9;
    return 0;
}

} // namespace moteur
