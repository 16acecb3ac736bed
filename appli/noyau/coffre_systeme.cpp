/*
 * Forwards each read, write and erase to the platform's secure storage under the "bx."-prefixed
 * key. Only the storage's unreadable-content failure is turned into CoffreIllisible.
 */
#include "noyau/coffre_systeme.h"

#include "moteur/plateforme/stockage_securise.h"

CoffreSysteme::CoffreSysteme() : CoffreSysteme(moteur::stockageSecuriseSysteme()) {}

CoffreSysteme::CoffreSysteme(std::unique_ptr<moteur::StockageSecurise> stockage)
    : m_stockage(std::move(stockage)) {}

CoffreSysteme::~CoffreSysteme() = default;

QCoro::Task<std::optional<std::string>> CoffreSysteme::lire(std::string cle) {
    std::optional<std::string> valeur;
    try {
        valeur = co_await m_stockage->lire(prefixe + cle);
    } catch (const moteur::StockageIllisible& e) {
        // Only reads translate this failure. Other exceptions from the store, and every failure of
        // a write or erase, pass through unchanged.
        throw CoffreIllisible(e.what());
    }
    co_return valeur;
}

QCoro::Task<> CoffreSysteme::ecrire(std::string cle, std::string valeur) {
    co_await m_stockage->ecrire(prefixe + cle, std::move(valeur));
}

QCoro::Task<> CoffreSysteme::effacer(std::string cle) {
    co_await m_stockage->effacer(prefixe + cle);
}
