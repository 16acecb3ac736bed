// Top-level locations by path, one redirect rule and a refresh trigger. Screens never move between
// locations: they change a state, the trigger fires, and the rule gives the location to show.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/routeur/relance.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class Routeur {
public:
    // Given the location about to be shown, the location to show instead, or nothing to stay.
    using Redirection = std::function<std::optional<std::string>(const std::string& emplacement)>;

    // Starts by going to `initial`, redirect applied. Throws std::invalid_argument for an unknown
    // path.
    Routeur(std::vector<std::string> emplacements, Redirection redirection, std::string initial = "/");
    Routeur(const Routeur&) = delete;
    Routeur& operator=(const Routeur&) = delete;

    // The refresh trigger: every notification runs the redirect rule again.
    Relance& relance() { return m_relance; }

    const std::string& emplacement() const { return m_emplacement; }
    const std::vector<std::string>& emplacements() const { return m_emplacements; }
    // Called with the new location after each change of location (not when it stays).
    [[nodiscard]] Abonnement ecouter(std::function<void(const std::string&)> rappel);

    // A navigation (start, or a path given from outside): goes to `chemin`, redirect applied.
    void aller(const std::string& chemin);
    // Runs the redirect rule on the current location (what the trigger does).
    void rafraichir();

private:
    // Follows the rule from `chemin` until it stays; more than 10 hops is a loop (std::logic_error).
    std::string resoudre(std::string chemin) const;
    void verifierConnu(const std::string& chemin) const;

    std::vector<std::string> m_emplacements;
    Redirection m_redirection;
    std::string m_emplacement;
    Flux<std::string> m_changements;
    Relance m_relance;
    Abonnement m_surRelance;
};

} // namespace moteur
