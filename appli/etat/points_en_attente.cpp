#include "etat/points_en_attente.h"

#include "noyau/api.h"
#include "noyau/base_locale.h"

namespace points_en_attente {

QCoro::Task<> garderPoints(std::shared_ptr<BaseLocale>, std::optional<std::string>,
                           std::optional<std::string>, std::string) {
    co_return;
}

QCoro::Task<std::vector<std::string>> envoyerPoints(std::shared_ptr<Api>, std::shared_ptr<BaseLocale>) {
    co_return std::vector<std::string>{};
}

} // namespace points_en_attente
