/*
 * Defines the two channel failures and the default channel, each of whose calls fails with
 * CanalSansReponse naming the channel.
 */
#include "noyau/impression/canal_imprimantes.h"

namespace impression {

ErreurPlateforme::ErreurPlateforme(std::string code_, std::optional<std::string> message_)
    : std::runtime_error(code_), code(std::move(code_)), message(std::move(message_)) {}

CanalSansReponse::CanalSansReponse()
    : std::runtime_error(std::string("Aucun gestionnaire pour le canal ") + CanalImprimantes::nom) {}

QCoro::Task<Json> CanalImprimantes::appeler(std::string, Json) {
    // The co_return makes this a coroutine, so the throw surfaces as the awaited task's failure.
    throw CanalSansReponse();
    co_return Json();
}

} // namespace impression
