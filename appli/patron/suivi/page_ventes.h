// The owner page of the sales detail over the last 7 or 30 days or the current month: by hour, by
// weekday, by category, by dish, by staff member and by means of payment.
#pragma once

#include "moteur/elements/composants.h"

#include <string>
#include <utility>

class PageVentes : public moteur::ElementAvecEtat {
public:
    explicit PageVentes(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace ventes {

// The first and last days ("YYYY-MM-DD") of the period "7", "30" or "mois" ending on `aujourdhui`.
std::pair<std::string, std::string> periode(const std::string& cle, const std::string& aujourdhui);

} // namespace ventes
