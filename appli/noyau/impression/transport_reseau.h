// Network ticket printers: the ticket's bytes over one TCP connection to the printer's address and
// port (9100 as a rule).
#pragma once

#include "noyau/impression/transport.h"

#include <chrono>

namespace impression {

class TransportReseau final : public Transport {
public:
    // One limit for the connection, one for the flush of all the bytes, one for the close (after
    // which the close is abandoned without a word).
    struct Limites {
        std::chrono::milliseconds connexion{4000};
        std::chrono::milliseconds envoi{4000};
        std::chrono::milliseconds fermeture{4000};
    };

    TransportReseau();
    explicit TransportReseau(Limites limites) : m_limites(limites) {}

    // A refused, unreachable or silent printer, an unknown name, a lost connection or a flush past
    // its limit fails with ErreurImpression "« <nom> » ne répond pas. Est-elle allumée et sur le
    // même réseau ?".
    QCoro::Task<> envoyer(Imprimante imprimante, Octets octets) override;

    static std::string messageSansReponse(const std::string& nom);

private:
    Limites m_limites;
};

} // namespace impression
