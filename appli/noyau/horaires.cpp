/*
 * Builds day-picker labels and ISO day strings from an instant plus a day count, reads typed times
 * of day, and writes worked minutes and a time-clock row's presence. All day arithmetic goes
 * through jourBenin, which applies format::heureBenin before taking the day, so the results do not
 * depend on the device's zone. etatPointage reads the row with the lecture helpers and passes the
 * arrival time to format::heure.
 */
#include "noyau/horaires.h"

#include "noyau/lecture.h"

#include <array>
#include <chrono>

namespace {

// The Benin calendar day `n` days after `date`: one hour ahead of universal time, no daylight saving.
std::chrono::year_month_day jourBenin(format::Instant date, int n) {
    // The days are added after the one-hour shift, then the result is floored to a day: 23:30Z
    // with n 0 lands on the next UTC day, which is the Benin day.
    const auto decale = format::heureBenin(date) + std::chrono::days(n);
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(decale));
}

std::string deuxChiffresHoraires(unsigned v) {
    const std::string chiffres = std::to_string(v);
    // Pads months and days to two digits: 7 gives "07".
    return (v < 10 ? "0" : "") + chiffres;
}

} // namespace

std::string libelleJour(format::Instant date, int n) {
    if (n == 0) return "Aujourd’hui";
    if (n == 1) return "Demain";
    // Ordered Monday first, to match iso_encoding's 1 to 7.
    static constexpr std::array<const char*, 7> jours{"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
    const std::chrono::year_month_day jour = jourBenin(date, n);
    const std::chrono::weekday semaine{std::chrono::sys_days(jour)};
    // iso_encoding gives 7 for Sunday, so the index is 6, which is "dim.".
    return std::string(jours[semaine.iso_encoding() - 1]) + " " + std::to_string(unsigned(jour.day()));
}

std::string jourIso(format::Instant date, int n) {
    const std::chrono::year_month_day jour = jourBenin(date, n);
    return std::to_string(int(jour.year())) + "-" + deuxChiffresHoraires(unsigned(jour.month())) + "-" +
           deuxChiffresHoraires(unsigned(jour.day()));
}

// Works on bytes through index lambdas that never read past the end. chiffre and blanc check
// bounds, and nombre is only called on positions that chiffre has confirmed.
std::optional<std::pair<int, int>> lireHeure(std::string_view texte) {
    const auto chiffre = [&](size_t i) { return i < texte.size() && texte[i] >= '0' && texte[i] <= '9'; };
    // A blank's length in bytes at `i` (0: none): the ASCII blanks, and the no-break spaces French
    // phone keyboards put in "19 h 30" (U+00A0, U+202F).
    const auto blanc = [&](size_t i) -> size_t {
        if (i >= texte.size()) return 0;
        if (std::string_view(" \t\n\r\f\v").find(texte[i]) != std::string_view::npos) return 1;
        if (texte.substr(i, 2) == "\xC2\xA0") return 2;
        if (texte.substr(i, 3) == "\xE2\x80\xAF") return 3;
        return 0;
    };
    const auto blancs = [&](size_t i) {
        while (const size_t n = blanc(i))
            i += n;
        return i;
    };
    const auto nombre = [&](size_t i, size_t n) {
        int v = 0;
        for (size_t k = i; k < i + n; ++k)
            v = v * 10 + (texte[k] - '0');
        return v;
    };
    // The rest from `i` on: optional minutes and blanks up to the end. Gives the minutes, or -1 when
    // the rest does not fit.
    const auto suite = [&](size_t i) -> int {
        i = blancs(i);
        if (i == texte.size()) return 0;
        int minutes = -1;
        // A separator may be followed by blanks and then exactly two digits, or by nothing: "7h"
        // and "7 h 05" pass, while "7h5" gives -1.
        if (std::string_view(":hH. ").find(texte[i]) != std::string_view::npos) {
            const size_t j = blancs(i + 1);
            if (chiffre(j) && chiffre(j + 1)) {
                if (blancs(j + 2) == texte.size()) return nombre(j, 2);
            }
            if (j == texte.size()) return 0;
            return -1;
        }
        // Without a separator, only two digits right after the hour count as minutes: "730" read
        // with a one-digit hour gives 30.
        if (chiffre(i) && chiffre(i + 1) && blancs(i + 2) == texte.size()) minutes = nombre(i, 2);
        return minutes;
    };
    const size_t debut = blancs(0);
    if (!chiffre(debut)) return std::nullopt;
    // The hour takes two digits when the rest then fits, else one (as a regular expression would
    // backtrack).
    for (size_t n : {size_t(2), size_t(1)}) {
        // For "730", n 2 reads "73" and leaves "0", which fits no rest, so n 1 gives 7:30. For
        // "1230", n 2 gives 12:30 at once.
        if (n == 2 && !chiffre(debut + 1)) continue;
        const int minutes = suite(debut + n);
        if (minutes < 0) continue;
        const int heure = nombre(debut, n);
        // An out-of-range hour or minute ends the search with nothing: "24:00" and "7:60" both
        // fail.
        if (heure > 23 || minutes > 59) return std::nullopt;
        return std::pair{heure, minutes};
    }
    return std::nullopt;
}

// Below an hour the count is written as it is. Otherwise hours and padded minutes: 61 gives "1 h
// 01".
std::string dureeTravail(int64_t minutes) {
    if (minutes < 60) return std::to_string(minutes) + " min";
    const int64_t reste = minutes % 60;
    return std::to_string(minutes / 60) + " h " + (reste < 10 ? "0" : "") + std::to_string(reste);
}

// Reads the "etat" text and matches three known states. Any other value, an empty one included,
// falls through to the planned start in "prevu"."debut", and then to "Pas encore là".
std::string etatPointage(const Json& ligne) {
    const std::string etat = lecture::texte(ligne, "etat");
    if (etat == "present") {
        const Json* arrivee = lecture::membre(ligne, "arrivee");
        // A missing or non-string arrival makes format::heure give "", so the text ends at "Là
        // depuis ".
        return "Là depuis " + format::heure(arrivee && arrivee->is_string()
                                                ? std::optional<std::string_view>(arrivee->get_ref<const std::string&>())
                                                : std::nullopt);
    }
    if (etat == "en_pause") return "En pause";
    // Missing minutes count as zero: "Parti · 0 min".
    if (etat == "parti") return "Parti · " + dureeTravail(lecture::entier(ligne, "minutes").value_or(0));
    const Json* debut = lecture::membre(lecture::objet(ligne, "prevu"), "debut");
    // The planned start is shown as the server sent it, without reformatting or a Benin shift.
    if (debut && debut->is_string() && !debut->get_ref<const std::string&>().empty()) return "Attendu à " + debut->get<std::string>();
    return "Pas encore là";
}
