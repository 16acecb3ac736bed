// Identity of an element among its siblings: a text, an integer, or none.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace moteur {

class Cle {
public:
    Cle() = default;
    Cle(std::string v) : m_v(std::move(v)) {}   // NOLINT
    Cle(const char* v) : m_v(std::string(v)) {} // NOLINT
    Cle(int64_t v) : m_v(v) {}                  // NOLINT
    Cle(int v) : m_v(int64_t(v)) {}             // NOLINT
    bool vide() const { return std::holds_alternative<std::monostate>(m_v); }
    std::string texte() const;
    bool operator==(const Cle&) const = default;
    size_t hachage() const;

private:
    std::variant<std::monostate, int64_t, std::string> m_v;
};

struct HachageCle {
    size_t operator()(const Cle& c) const { return c.hachage(); }
};

} // namespace moteur
