// Loyalty claims of sales paid while offline: kept on the device, sent once the operation queue is
// empty (the payment has reached the server), dropped after 7 days.
#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Api;
class BaseLocale;

namespace points_en_attente {

// Keeps one claim for the paid order or table session (one claim per sale: the newer wins).
QCoro::Task<> garderPoints(std::shared_ptr<BaseLocale> base, std::optional<std::string> commande,
                           std::optional<std::string> session, std::string telephone);
// Sends the kept claims, oldest first, and gives the texts to announce. One sender at a time per
// database: a call while another sends gives no text. A claim leaves storage only on its own answer.
QCoro::Task<std::vector<std::string>> envoyerPoints(std::shared_ptr<Api> api,
                                                    std::shared_ptr<BaseLocale> base);

} // namespace points_en_attente
