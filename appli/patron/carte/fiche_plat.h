// The form of one dish (an article in shop mode), shown in a large owner sheet: name, price,
// category, photo or drawing, description, badges, visibility, how the register takes the price,
// barcode, option groups, the stock product a sale counts down and the tax group. It saves the
// whole dish at once, removes an existing one after a confirmation, and closes with true.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <cstdint>
#include <optional>
#include <string>

namespace carte {

struct ParametresFichePlat {
    std::string base; // "/patron/<venue id>"
    bool boutique = false;
    Json categories = Json::array(); // the menu page's list
    Json plat;                       // null: a new dish
    std::string categorie;           // the category chosen at first
};

class FichePlat : public moteur::ElementAvecEtat {
public:
    explicit FichePlat(ParametresFichePlat p, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), p(std::move(p)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    ParametresFichePlat p;
};

// A form's number: the trimmed text read as a decimal integer (an optional "-", then digits),
// nothing when it is not one or does not fit.
std::optional<std::int64_t> entierSaisi(const std::string& texte);
// The text a number from the server fills a field with ("1500" for 1500 and 1500.0), `defaut` when
// it is absent or not a whole number.
std::string texteEntier(const Json& objet, const char* cle, const std::string& defaut);

} // namespace carte
