// The owner page of the period reports: four ready-made periods and two date fields, the figures
// of the period's service days, its cash-outs, and the period as a CSV file for the accountant.
#pragma once

#include "moteur/elements/composants.h"

#include <string>
#include <vector>

class PageRapports : public moteur::ElementAvecEtat {
public:
    explicit PageRapports(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace rapports {

struct Raccourci {
    std::string libelle;
    std::string depuis; // first day, "YYYY-MM-DD"
    std::string jusqu;  // last day
    bool operator==(const Raccourci&) const = default;
};

// The ready-made periods from the day `aujourdhui` ("YYYY-MM-DD"): "7 derniers jours", "Ce mois",
// "Mois dernier", "30 jours"; empty when it is not a day.
std::vector<Raccourci> raccourcisRapports(const std::string& aujourdhui);

// "lun. 3" for "2025-03-03": the weekday's abbreviation and the day of the month.
std::string dateCourte(const std::string& jour);

// The width of a date field showing `jour`: 139 when its two day digits measure more than 16.9 px
// in the field's text, else 138.
double largeurChamp(const std::string& jour);

} // namespace rapports
