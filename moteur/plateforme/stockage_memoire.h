// In-memory secure storage for tests; can be made to fail like a broken platform store.
#pragma once

#include "moteur/plateforme/stockage_securise.h"

#include <map>

namespace moteur {

class StockageMemoire : public StockageSecurise {
public:
    QCoro::Task<std::optional<std::string>> lire(std::string cle) override;
    QCoro::Task<> ecrire(std::string cle, std::string valeur) override;
    QCoro::Task<> effacer(std::string cle) override;

    // While set, every call throws std::runtime_error as a failed platform store would.
    void poserEchec(bool echec) { m_echec = echec; }

    // What is stored, under the keys as the store received them.
    const std::map<std::string, std::string>& valeurs() const { return m_valeurs; }

private:
    void verifier() const;

    std::map<std::string, std::string> m_valeurs;
    bool m_echec = false;
};

} // namespace moteur
