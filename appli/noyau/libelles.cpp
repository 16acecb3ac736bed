/*
 * Maps server keys to display labels through fixed tables that are searched in order. A key the
 * tables do not hold is returned unchanged, so "wave" shows as "wave".
 */
#include "noyau/libelles.h"

#include <array>
#include <utility>

namespace {

using Libelles = std::array<std::pair<std::string_view, std::string_view>, 5>;

// The table's type fixes exactly five entries: adding a label means changing the size in
// `Libelles`.
std::string libelle(const Libelles& table, std::string_view cle) {
    for (const auto& [nom, texte] : table)
        if (nom == cle) return std::string(texte);
    return std::string(cle);
}

} // namespace

std::string libelleRole(std::string_view role) {
    static constexpr Libelles roles{{
        {"patron", "Patron"},
        {"gerant", "Gérant"},
        {"caissier", "Caissier"},
        {"serveur", "Serveur"},
        {"employe", "Employé"},
    }};
    return libelle(roles, role);
}

std::string libelleMoyen(std::string_view moyen) {
    static constexpr Libelles moyens{{
        {"especes", "Espèces"},
        {"mtn_momo", "MTN MoMo"},
        {"moov_money", "Moov Money"},
        {"celtiis_cash", "Celtiis Cash"},
        {"ardoise", "Ardoise"},
    }};
    return libelle(moyens, moyen);
}
