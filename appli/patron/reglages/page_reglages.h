// The owner page of the venue's settings: six cards filled from the open venue, the whole form
// saved at once, the owner session loaded again after a save. The logo is uploaded from the page
// and gives its colours as one more palette.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <QColor>

#include <optional>
#include <string>

class PageReglages : public moteur::ElementAvecEtat {
public:
    explicit PageReglages(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace reglages {

struct Palette {
    std::string nom;
    QColor principale, fond, accent;
};

// The text a numeric setting fills its field with: an integer (or an integral real, 25000.0) in
// decimal with its sign, a text as it is, `defaut` when absent, null or anything else.
std::string texteEntier(const Json* valeur, const std::string& defaut);
// The value typed in a numeric field: every non-digit removed, 0 when nothing is left; negative
// when a minus sign "-" comes before the first digit.
int64_t entierSaisi(const std::string& texte);
// "#1F4FD1": upper-case, six digits, alpha dropped.
std::string hex(const QColor& c);
// The "Votre logo" palette of a colours object, when its three colours are "#RRGGBB".
std::optional<Palette> tuileLogo(const Json& couleurs);
// The public-menu domain suffix (".menu.brasto.bj").
const std::string& suffixeCarte();

} // namespace reglages
