#include "noyau/tables.h"

#include "noyau/format.h"
#include "noyau/lecture.h"

#include <cmath>
#include <cstdint>

namespace {

// A number as an integer (a real is cut to its whole part); nothing past the 64-bit range or not
// finite, which no conversion can hold.
std::optional<int64_t> entierTronque(const Json& t, std::string_view cle) {
    const Json* v = lecture::membre(t, cle);
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto n = v->get<uint64_t>();
        if (n > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(n);
    }
    if (v->is_number_integer()) return v->get<int64_t>();
    if (!v->is_number_float()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(d);
}

} // namespace

std::string idTable(const Json& table) {
    const Json* id = lecture::membre(table, "id");
    if (!id) return {};
    return id->is_string() ? id->get<std::string>() : id->dump();
}

std::optional<double> coordonneeTable(const Json& table, std::string_view cle) {
    const Json* v = lecture::membre(table, cle);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::string> etatTable(const Json& table) {
    const Json* v = lecture::membre(table, "couleur");
    if (!v) return std::nullopt;
    return v->is_string() ? v->get<std::string>() : std::string();
}

std::string legendeTable(const Json& table) {
    if (!lecture::membre(table, "session")) {
        const auto p = entierTronque(table, "places");
        return p ? std::to_string(*p) + " pl." : std::string();
    }
    // Integers as the server sends them (1500.0 too); a real out of range is no amount.
    const auto reste = entierTronque(table, "reste_a_payer");
    if (reste && *reste >= 1) return format::montant(*reste);
    const Json* depuis = lecture::membre(table, "depuis");
    return format::depuis(depuis && depuis->is_string()
                              ? std::optional<std::string_view>(depuis->get_ref<const std::string&>())
                              : std::nullopt);
}
