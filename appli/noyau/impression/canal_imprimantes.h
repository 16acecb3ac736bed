// The platform channel "brasto/imprimantes" through which a phone or tablet reaches Bluetooth and
// USB printers (methods "appareils" and "imprimer"). No platform of ours answers it.
#pragma once

#include "noyau/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

namespace impression {

// A failure reported by the platform side: its code and, when it gave one, its own message.
class ErreurPlateforme : public std::runtime_error {
public:
    ErreurPlateforme(std::string code, std::optional<std::string> message = std::nullopt);
    std::string code;
    std::optional<std::string> message;
};

// No platform side answers the channel.
class CanalSansReponse : public std::runtime_error {
public:
    CanalSansReponse();
};

class CanalPlateforme {
public:
    virtual ~CanalPlateforme() = default;
    // The method's answer (null for none). Fails with ErreurPlateforme or CanalSansReponse.
    virtual QCoro::Task<Json> appeler(std::string methode, Json arguments) = 0;
};

// The channel on a platform that has no handler for it (every platform of this build).
class CanalImprimantes final : public CanalPlateforme {
public:
    static constexpr const char* nom = "brasto/imprimantes";
    QCoro::Task<Json> appeler(std::string methode, Json arguments) override;
};

} // namespace impression
