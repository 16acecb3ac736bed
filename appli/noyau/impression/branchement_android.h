// Bluetooth and USB printers, reached through the platform channel: searching for them and sending
// a ticket's bytes, with the platform's failures turned into sentences for the staff.
#pragma once

#include "noyau/impression/canal_imprimantes.h"
#include "noyau/impression/transport.h"

#include <chrono>
#include <memory>

namespace impression {

class BranchementAndroid final : public TransportChercheur {
public:
    // `canal` is owned; `limite` bounds a print (a search has no limit).
    explicit BranchementAndroid(std::unique_ptr<CanalPlateforme> canal = std::make_unique<CanalImprimantes>(),
                                std::chrono::milliseconds limite = std::chrono::seconds(12));

    QCoro::Task<std::vector<AppareilImprimante>> chercher(Liaison liaison) override;
    QCoro::Task<> envoyer(Imprimante imprimante, Octets octets) override;

    // The sentence shown for a platform failure, `nom` being the printer's name.
    static std::string message(const ErreurPlateforme& erreur, const std::string& nom);
    static const char* const messageSansCanal;

private:
    std::shared_ptr<CanalPlateforme> m_canal;
    std::chrono::milliseconds m_limite;
};

} // namespace impression
