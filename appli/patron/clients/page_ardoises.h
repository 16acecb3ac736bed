// The owner page of the customer tabs: what the regulars owe, a search by name or number made by
// the server, the settled tabs on demand, and (for the patron) a new tab with a debt carried over
// from the paper notebook. Each tab opens its detail sheet (fiche_ardoise.h).
#pragma once

#include "noyau/format.h"
#include "noyau/json.h"

#include "moteur/elements/composants.h"
#include "moteur/texte/style_texte.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moteur {
class Conteneur;
}

class PageArdoises : public moteur::ElementAvecEtat {
public:
    explicit PageArdoises(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace ardoises {

// The venue's default ceiling of a tab: its "ardoise_plafond_defaut", 25 000 when absent.
int64_t plafondDefaut(const Json& etablissement);

// The list's path: "/patron/<venue>/ardoises", with "?q=" and the trimmed search, percent-encoded
// ("+" as %2B), when the search is not blank.
std::string cheminListe(const std::string& etablissement, const std::string& recherche);

// Whether a phone field holds a number: more than three digits (the "+229 " prefix alone does not).
bool numeroDonne(const std::string& texte);

// Whether the oldest unpaid debt of a tab is more than 30 whole days old at `maintenant`.
bool ancienne(const Json& ardoise, format::Instant maintenant);

// A digits-only field read as a number: nothing when it holds no digit.
std::optional<int64_t> nombreSaisi(const std::string& texte);

// One write of the tab pages: the success text as a toast and true, or the server's message as an
// error toast and false. Nothing is read again here.
QCoro::Task<bool> ecrire(moteur::Conteneur& conteneur, std::string methode, std::string chemin,
                         std::optional<Json> corps, std::string succes);

// The main button of the tab pages; disabled without an action.
moteur::PtrElement principal(std::string libelle, std::function<void()> action, moteur::Cle cle = {});
// The text style of their fields.
moteur::StyleTexte saisie();

} // namespace ardoises
