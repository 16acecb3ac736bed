// The device's Coffre on the platform's secure storage: every key is stored as "bx." + key, and
// nothing is kept in memory, so every read goes to the platform store.
#pragma once

#include "noyau/coffre.h"

#include <memory>

namespace moteur {
class StockageSecurise;
}

class CoffreSysteme : public Coffre {
public:
    // On the platform's own store.
    CoffreSysteme();
    explicit CoffreSysteme(std::unique_ptr<moteur::StockageSecurise> stockage);
    ~CoffreSysteme() override;

    // Platform failures reach the caller as they are; a store whose content cannot be decoded is
    // reported as CoffreIllisible.
    QCoro::Task<std::optional<std::string>> lire(std::string cle) override;
    QCoro::Task<> ecrire(std::string cle, std::string valeur) override;
    QCoro::Task<> effacer(std::string cle) override;

    static constexpr const char* prefixe = "bx.";

private:
    std::unique_ptr<moteur::StockageSecurise> m_stockage;
};
