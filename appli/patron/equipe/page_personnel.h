// The owner's staff page in three tabs: the week's shifts ("Planning"), a day's time records and
// their corrections ("Pointages"), and the month's summary per member with its CSV ("Bilan du
// mois"). Every figure comes from the server; the page does the calendar work in Benin days.
#pragma once

#include "noyau/jours.h"
#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <optional>
#include <string>

class PagePersonnel : public moteur::ElementAvecEtat {
public:
    explicit PagePersonnel(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace personnel {

// The Monday of the week (Monday to Sunday) that holds the Benin day of `moment`, moved by `decalage`
// weeks.
jours::Jour lundiDe(jours::Instant moment, int decalage);
// "3 févr.": the day of the month and the short month name.
std::string jourMois(jours::Jour jour);
// "Lundi" … "Dimanche".
std::string nomDuJour(jours::Jour jour);
// "Décembre 2026".
std::string titreMois(jours::Jour premier);
// "2026-03" of the month of `jour`.
std::string cleMois(jours::Jour jour);
// A typed time as "HH:MM" (7h gives 07:00, 1730 gives 17:30), nothing when it cannot be read.
std::optional<std::string> heureNormale(const std::string& texte);

// The day a correction is recorded on: the day shown, or the next one for a departure or a break
// typed earlier than that day's first arrival (or the planned start when there is none), which
// closes a shift that ran past midnight.
std::string jourDeCorrection(const std::string& jour, const std::string& type, const std::string& heure,
                             const Json& ligne);
// The timestamp sent for a correction: "<day>T<HH:MM>:00+01:00".
std::string heureDeCorrection(const std::string& jour, const std::string& type, const std::string& heure,
                              const Json& ligne);

} // namespace personnel
