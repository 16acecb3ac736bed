// The owner page of the link with the "Zimo Fidélité" loyalty service: switch it on, off and on
// again, the last 30 days of activity, and the link to a commerce the service already knows,
// confirmed by a code. Every exchange with the service is the server's.
#pragma once

#include "moteur/elements/composants.h"

#include <optional>
#include <string>

class PageFidelite : public moteur::ElementAvecEtat {
public:
    explicit PageFidelite(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace fidelite {

// The server's message for a refused code, followed by the tries left when it gives them:
// "(1 essai restant)", "(2 essais restants)", "(0 essai restant)".
std::string messageEssais(const std::string& message, std::optional<long long> essaisRestants);

} // namespace fidelite
