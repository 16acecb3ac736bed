// Dates and times from the server as staff see them: any text through the ISO reader, the time,
// the date, the elapsed time and the kitchen ticket's date line; the device timestamp of any
// instant read; amounts and initials from the same bytes.
#include "commun/fuzz.h"

#include "noyau/format.h"
#include "noyau/horodatage.h"
#include "noyau/impression/ticket_cuisine.h"

#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    // 2025-01-01T12:00:00Z, so that "depuis" does not follow the machine's clock.
    const format::Instant maintenant{std::chrono::seconds(1735732800)};

    (void)format::heure(texte);
    (void)format::date(texte);
    (void)format::depuis(texte, maintenant);
    (void)format::initiales(texte);
    try {
        const format::Instant instant = format::lireInstant(texte);
        (void)horodatageAppareil(instant);
        (void)impression::dateHeure(instant);
        (void)format::depuis(texte, instant);
    } catch (const std::invalid_argument&) {
    }
    try {
        (void)impression::ticketCuisine(Json{{"cree_le", std::string(texte)}, {"lignes", Json::array()}});
    } catch (const std::invalid_argument&) {
    }
    if (taille >= sizeof(std::int64_t)) {
        std::int64_t montant;
        std::memcpy(&montant, donnees, sizeof montant);
        (void)format::montant(montant);
    }
    return 0;
}
