/*
 * Turns engine instants, server ISO date texts, amounts, weights and names into the French strings
 * the staff screens show. Date texts are parsed by lireInstant into a system_clock instant. heure,
 * date and depuis read them through lireOuRien, which turns a parse failure into nothing, and
 * apply heureBenin before reading calendar fields as UTC. horloge supplies "now" from the engine's
 * current clock, so a test's virtual clock gives the same times as its timers. Amounts use the
 * narrow no-break space and the Unicode minus sign held in the shared constants.
 */
#include "noyau/format.h"

#include "moteur/execution/horloge.h"

#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace format {

using namespace std::chrono;

Instant horloge() {
    const moteur::Horloge& horloge = moteur::Horloge::courante();
    // The system's own clock keeps its full precision (device timestamps carry microseconds).
    if (dynamic_cast<const moteur::HorlogeReelle*>(&horloge)) return system_clock::now();
    // A virtual clock gives whole milliseconds since the epoch, so its instants never have a
    // sub-millisecond part.
    return Instant(milliseconds(horloge.maintenant().toMSecsSinceEpoch()));
}

namespace {

constexpr std::string_view espaceFine = "\u202F";
constexpr std::string_view moins = "\u2212";

// Indexed by the month number minus one in date().
constexpr std::array<std::string_view, 12> mois = {"janvier",   "février", "mars",     "avril",
                                                   "mai",       "juin",    "juillet",  "août",
                                                   "septembre", "octobre", "novembre", "décembre"};

// Every parse failure of lireInstant goes through here, so a caller can catch
// std::invalid_argument alone, as lireOuRien does.
[[noreturn]] void invalide(std::string_view iso) {
    throw std::invalid_argument("Date invalide : « " + std::string(iso) + " »");
}

// Reads exactly `n` digits at `i`.
int chiffres(std::string_view t, size_t& i, size_t n, std::string_view iso) {
    // A short text fails here rather than reading past its end. On success `i` moves past the
    // digits: "2025-01" with n 4 from 0 gives 2025 and leaves i at 4.
    if (i + n > t.size()) invalide(iso);
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
        const char c = t[i + k];
        if (c < '0' || c > '9') invalide(iso);
        v = v * 10 + (c - '0');
    }
    i += n;
    return v;
}

// Consumes `c` only when it comes next. A false return leaves `i` unchanged, which lets optional
// separators be tried in turn, as '.' then ','.
bool lireCaractere(std::string_view t, size_t& i, char c) {
    if (i < t.size() && t[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// White space as the staff screens' names may hold it (ASCII controls, no-break and typographic spaces).
bool blanc(char32_t c) {
    // Takes code points, not bytes, so initiales decodes the UTF-8 text before calling it.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

// Pads to two digits only: 7 gives "07", while 100 or more keeps all its digits.
std::string deuxChiffres(long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

// A group space goes before each digit that has a multiple of three digits from itself to the end:
// for 1234567, restants is 7, 6, 5…, so spaces go before the 2 and the 5, giving "1 234 567 F".
std::string montant(std::optional<int64_t> valeur) {
    if (!valeur) return "—";
    const int64_t v = *valeur;
    // The absolute value in unsigned arithmetic, so that INT64_MIN has one too.
    const uint64_t absolu = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const std::string nombre = std::to_string(absolu);
    std::string sortie;
    if (v < 0) sortie += moins;
    for (size_t i = 0; i < nombre.size(); ++i) {
        const size_t restants = nombre.size() - i;
        if (i > 0 && restants % 3 == 0) sortie += espaceFine;
        sortie += nombre[i];
    }
    sortie += " F";
    return sortie;
}

// A fixed one-hour shift: Benin keeps UTC+1 all year, so no time zone database is consulted.
Instant heureBenin(Instant instant) {
    return instant + hours(1);
}

// Parses left to right with `i` as the cursor: the date, an optional time, then either the end of
// the text (local time) or a zone. Any character left over fails.
Instant lireInstant(std::string_view iso) {
    size_t i = 0;
    const int an = chiffres(iso, i, 4, iso);
    if (!lireCaractere(iso, i, '-')) invalide(iso);
    const int mo = chiffres(iso, i, 2, iso);
    if (!lireCaractere(iso, i, '-')) invalide(iso);
    const int jo = chiffres(iso, i, 2, iso);
    // The instant is counted in nanoseconds since 1970 on 64 bits: only these years fit, with a day
    // to spare on either side for the zone and the Benin hour.
    if (an < anneeMin || an > anneeMax) invalide(iso);
    // jour.ok() refuses impossible days such as 2023-02-30 and accepts 2024-02-29.
    const year_month_day jour{year(an), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(jo))};
    if (!jour.ok()) invalide(iso);

    int h = 0, mi = 0, s = 0;
    microseconds fraction{0};
    // Without 'T', 't' or a space the time stays 00:00:00, so "2025-01-01" is midnight.
    if (i < iso.size() && (iso[i] == 'T' || iso[i] == 't' || iso[i] == ' ')) {
        ++i;
        h = chiffres(iso, i, 2, iso);
        if (!lireCaractere(iso, i, ':')) invalide(iso);
        mi = chiffres(iso, i, 2, iso);
        // Seconds are optional: "08:05" reads as 08:05:00.
        if (lireCaractere(iso, i, ':')) {
            s = chiffres(iso, i, 2, iso);
            if (lireCaractere(iso, i, '.') || lireCaractere(iso, i, ',')) {
                // Microseconds from the first six digits; further digits are below the clock's grain.
                size_t n = 0;
                long micro = 0;
                while (i < iso.size() && iso[i] >= '0' && iso[i] <= '9') {
                    if (n < 6) micro = micro * 10 + (iso[i] - '0');
                    ++n;
                    ++i;
                }
                if (n == 0) invalide(iso);
                // Pads a short fraction to six digits: ".5" gives n 1 and micro 5, then five
                // multiplications by 10 give 500000 µs.
                for (size_t k = n; k < 6; ++k)
                    micro *= 10;
                fraction = microseconds(micro);
            }
        }
        // Ranges are checked after parsing, so "24:00" and a leap second "23:59:60" are refused.
        if (h > 23 || mi > 59 || s > 59) invalide(iso);
    }

    const auto temps = hours(h) + minutes(mi) + seconds(s);
    if (i == iso.size()) {
        // No zone: the device's local time.
        std::tm tm{};
        tm.tm_year = an - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = jo;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        // -1 lets mktime decide whether daylight saving applies at that local time.
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        // The fraction is added after mktime, which works in whole seconds only.
        return time_point_cast<Instant::duration>(system_clock::from_time_t(t) + fraction);
    }

    minutes decalage{0};
    if (iso[i] == 'Z' || iso[i] == 'z') {
        ++i;
    } else if (iso[i] == '+' || iso[i] == '-') {
        const bool negatif = iso[i] == '-';
        ++i;
        const int dh = chiffres(iso, i, 2, iso);
        int dm = 0;
        // Offset minutes are optional. When text follows the hours, a colon may come first: "+01",
        // "+01:00" and "+0100" all give 60 minutes, while "+01:" fails in chiffres.
        if (i < iso.size()) {
            lireCaractere(iso, i, ':');
            dm = chiffres(iso, i, 2, iso);
        }
        if (dh > 23 || dm > 59) invalide(iso);
        decalage = hours(dh) + minutes(dm);
        if (negatif) decalage = -decalage;
    } else {
        invalide(iso);
    }
    if (i != iso.size()) invalide(iso);
    // Wall time minus the offset gives UTC: "10:00+01:00" becomes 09:00Z.
    return time_point_cast<Instant::duration>(sys_days(jour) + temps + fraction - decalage);
}

namespace {
// A server date that cannot be read is shown as nothing rather than breaking the screen that shows it.
std::optional<Instant> lireOuRien(std::optional<std::string_view> iso) {
    // An empty text counts as absent and is never parsed.
    if (!iso || iso->empty()) return std::nullopt;
    try {
        return lireInstant(*iso);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}
} // namespace

std::string heure(std::optional<std::string_view> iso) {
    const auto instant = lireOuRien(iso);
    if (!instant) return "";
    const Instant benin = heureBenin(*instant);
    // The time of day is the shifted instant minus the start of its UTC day: 23:30Z gives 00:30.
    const hh_mm_ss<Instant::duration> temps(benin - floor<days>(benin));
    return deuxChiffres(temps.hours().count()) + ":" + deuxChiffres(temps.minutes().count());
}

std::string date(std::optional<std::string_view> iso) {
    const auto instant = lireOuRien(iso);
    if (!instant) return "";
    // The day is taken after the Benin shift, so 23:30Z on 31 December reads as 1 January of the
    // next year.
    const year_month_day jour{floor<days>(heureBenin(*instant))};
    return std::to_string(static_cast<unsigned>(jour.day())) + " " +
           std::string(mois[static_cast<unsigned>(jour.month()) - 1]) + " " +
           std::to_string(static_cast<int>(jour.year()));
}

std::string depuis(std::optional<std::string_view> iso, std::optional<Instant> maintenant) {
    const auto lu = lireOuRien(iso);
    if (!lu) return "";
    const Instant instant = *lu;
    const Instant now = maintenant ? *maintenant : horloge();
    // In milliseconds from the start: two instants far apart overflow a difference in nanoseconds.
    const milliseconds ecart = time_point_cast<milliseconds>(now) - time_point_cast<milliseconds>(instant);
    const double m = static_cast<double>(ecart.count()) / 60000.0;
    // A future instant counts as zero minutes. llround rounds halves away from zero: 29 s gives "à
    // l’instant", 30 s gives "1 min", 90 s gives "2 min".
    const long long minutesEcoulees = m < 0 ? 0 : std::llround(m);
    if (minutesEcoulees < 1) return "à l’instant";
    if (minutesEcoulees < 60) return std::to_string(minutesEcoulees) + " min";
    // From an hour on, hours then two-digit minutes: 125 minutes gives "2 h 05".
    return std::to_string(minutesEcoulees / 60) + " h " +
           deuxChiffres(static_cast<long>(minutesEcoulees % 60));
}

// Works on UCS-4 code points, so accented and non-Latin first letters stay whole. A word starts at
// each non-blank that follows a blank or the start. The loop stops at the second word's first
// letter. An empty or all-blank name gives "".
std::string initiales(std::string_view nom) {
    const QString texte = QString::fromUtf8(nom.data(), static_cast<qsizetype>(nom.size()));
    QString sortie;
    int mots = 0;
    bool dansMot = false;
    for (const uint point : texte.toUcs4()) {
        const char32_t c = point;
        if (blanc(c)) {
            dansMot = false;
            continue;
        }
        if (!dansMot) {
            sortie += QString::fromUcs4(&c, 1).toUpper();
            if (++mots == 2) break;
        }
        dansMot = true;
    }
    return sortie.toStdString();
}

// Qt's trimmed removes white space only at both ends; inner spaces are kept.
std::string rogne(std::string_view texte) {
    return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())).trimmed().toStdString();
}

// depuis gives "" for a missing or unreadable time, which is shown as "à l’instant" as well.
std::string ilYa(std::string_view iso) {
    const std::string d = depuis(iso);
    return d.empty() || d == "à l’instant" ? "à l’instant" : "il y a " + d;
}

// The remainder is padded to three digits, then its trailing zeros are dropped: 2005 g gives 5,
// then "005", then "2,005 kg"; 1500 g gives "500", then "5", then "1,5 kg".
std::string poids(int64_t grammes) {
    if (grammes < 1000) return std::to_string(grammes) + " g";
    std::string texte = std::to_string(grammes / 1000);
    if (const int64_t reste = grammes % 1000; reste != 0) {
        std::string decimales = std::to_string(reste);
        decimales.insert(0, 3 - decimales.size(), '0');
        while (decimales.back() == '0')
            decimales.pop_back();
        texte += "," + decimales;
    }
    return texte + " kg";
}

std::string pluriel(std::size_t n, const std::string& mot) {
    // Zero counts as singular, so 0 gives "0 plat". The only plural form ever made is an added
    // "s".
    return std::to_string(n) + " " + mot + (n >= 2 ? "s" : "");
}

} // namespace format
