#include "moteur/plateforme/stockage_memoire.h"

#include <stdexcept>

namespace moteur {

void StockageMemoire::verifier() const {
    if (m_echec) throw std::runtime_error("Stockage sécurisé indisponible.");
}

QCoro::Task<std::optional<std::string>> StockageMemoire::lire(std::string cle) {
    verifier();
    const auto it = m_valeurs.find(cle);
    if (it == m_valeurs.end()) co_return std::nullopt;
    // A copy: GCC 12 treats the operand of co_return as an rvalue and would move the stored value out.
    co_return std::optional<std::string>(std::string(it->second));
}

QCoro::Task<> StockageMemoire::ecrire(std::string cle, std::string valeur) {
    verifier();
    m_valeurs[std::move(cle)] = std::move(valeur);
    co_return;
}

QCoro::Task<> StockageMemoire::effacer(std::string cle) {
    verifier();
    m_valeurs.erase(cle);
    co_return;
}

} // namespace moteur
