// Identity of an element among its siblings: a text, an integer, or none.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// GCC 12 reports a read of an uninitialised alternative when a key is moved after inlining, a known
// false alarm of that compiler: silenced for this class only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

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

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

struct HachageCle {
    size_t operator()(const Cle& c) const { return c.hachage(); }
};

} // namespace moteur
