// The owner page of what lowers prices in quiet hours, in three tabs: timed offers (a discount or a
// fixed price on chosen categories or dishes, on chosen weekdays, between two times of day), promo
// codes the cashier types at the bill, and the dish of the day with its poster. The server stores
// and applies them; the page lists them, creates them, and stops or resumes them.
//
// The small pieces below (choice buttons, validity dates, titles, the main button, the discount
// label) are shared with the purchasing page.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PageOffres : public moteur::ElementAvecEtat {
public:
    explicit PageOffres(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace offres {

// A typed time of day as "HH:MM" ("17h" gives "17:00", "7.05" gives "07:05"), nothing when it is
// not one.
std::optional<std::string> heureIso(std::string_view texte);
// "−20 %" for a percentage, "prix fixe 1 500 F" for a fixed price, "−500 F" for an amount.
std::string reduction(const std::string& type, std::int64_t valeur);
// "lun., ven." for the days [4, 0]; "tous les jours" for the seven. Numbers outside 0–6 and
// repeats are left out.
std::string joursOffre(const Json& jours);
// "5 mars" for "2025-03-05" (abbreviated months), the same date whatever the device's zone; ""
// when the text is not a day.
std::string jourEtMois(const std::string& iso);
// The code as saved ("bienvenue " gives "BIENVENUE"), nothing when it is not 3 to 20 capital
// letters or digits.
std::optional<std::string> codePromo(std::string_view texte);
// A typed number: the trimmed digits read as an integer, nothing when empty or not digits.
std::optional<std::int64_t> nombre(std::string_view texte);

using Options = std::vector<std::pair<std::string, std::string>>;

// A wrapping row of 44-px buttons, 8 apart, one per option in order; blue when its key is `choisi`
// or in `choisis`. Each button's key is `prefixe` + its option key.
class Choix : public moteur::ElementSansEtat {
public:
    Choix(Options options, std::optional<std::string> choisi, std::vector<std::string> choisis,
          std::function<void(const std::string&)> onChange, std::string prefixe, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), options(std::move(options)), choisi(std::move(choisi)),
          choisis(std::move(choisis)), onChange(std::move(onChange)), prefixe(std::move(prefixe)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    Options options;
    std::optional<std::string> choisi;
    std::vector<std::string> choisis;
    std::function<void(const std::string&)> onChange;
    std::string prefixe;
};

// The optional validity dates of an offer or a code: two date fields, and "Enlever les dates" when
// one is set. Each picker opens once at a time.
class Validite : public moteur::ElementAvecEtat {
public:
    Validite(std::string du, std::string au, std::function<void(std::string)> onDu,
             std::function<void(std::string)> onAu, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), du(std::move(du)), au(std::move(au)), onDu(std::move(onDu)),
          onAu(std::move(onAu)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string du, au;
    std::function<void(std::string)> onDu, onAu;
};

// A bold 14-px field title with 6 px under it.
moteur::PtrElement titreChamp(const std::string& texte);
// The full-width main button of the forms and lists; no action: disabled.
moteur::PtrElement principal(const std::string& libelle, std::function<void()> onTap, moteur::Cle cle);
// A grey text.
moteur::PtrElement gris(const std::string& texte, double taille = 14);

// Adds `cle` to the insertion-ordered set, or takes it out.
void basculer(std::vector<std::string>& ensemble, const std::string& cle);

// The tabs, given the venue's owner path "/patron/<venue id>".
class Offres : public moteur::ElementAvecEtat {
public:
    explicit Offres(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class FicheOffre : public moteur::ElementAvecEtat {
public:
    explicit FicheOffre(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
// Closes its sheet with the chosen dish ids (std::vector<std::string>).
class ChoixPlats : public moteur::ElementAvecEtat {
public:
    ChoixPlats(Json categories, std::vector<std::string> choisis, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), categories(std::move(categories)), choisis(std::move(choisis)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    Json categories;
    std::vector<std::string> choisis;
};
class Codes : public moteur::ElementAvecEtat {
public:
    explicit Codes(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class FicheCode : public moteur::ElementAvecEtat {
public:
    explicit FicheCode(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class PlatDuJour : public moteur::ElementAvecEtat {
public:
    explicit PlatDuJour(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};

} // namespace offres
