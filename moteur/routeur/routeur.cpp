/*
 * Keeps the current location, always one of the known locations. `resoudre` checks a path and
 * follows the redirection callback until it settles. `aller` notifies listeners only when the
 * resolved location differs. Each trigger from `Relance` re-resolves the current location.
 */
#include "moteur/routeur/routeur.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace moteur {

namespace {
// The loop calls the redirection at most redirectionsMax + 1 times; a chain still moving after
// that throws.
constexpr int redirectionsMax = 10;
}

Routeur::Routeur(std::vector<std::string> emplacements, Redirection redirection, std::string initial)
    : m_emplacements(std::move(emplacements)), m_redirection(std::move(redirection)) {
    // An unknown or looping initial path throws here, before the refresh subscription exists.
    m_emplacement = resoudre(std::move(initial));
    m_surRelance = m_relance.ecouter([this] { rafraichir(); });
}

Abonnement Routeur::ecouter(std::function<void(const std::string&)> rappel) {
    return m_changements.ecouter(std::move(rappel));
}

void Routeur::aller(const std::string& chemin) {
    std::string destination = resoudre(chemin);
    // Same destination: nothing is emitted.
    if (destination == m_emplacement) return;
    m_emplacement = std::move(destination);
    m_changements.emettre(m_emplacement);
}

void Routeur::rafraichir() {
    // Re-resolving the current location only moves when the redirection now answers differently.
    aller(m_emplacement);
}

std::string Routeur::resoudre(std::string chemin) const {
    verifierConnu(chemin);
    for (int i = 0; i <= redirectionsMax; ++i) {
        std::optional<std::string> destination = m_redirection ? m_redirection(chemin) : std::nullopt;
        // No answer, or a path redirected to itself, ends the chain.
        if (!destination || *destination == chemin) return chemin;
        verifierConnu(*destination);
        chemin = std::move(*destination);
    }
    throw std::logic_error("Routeur : redirections en boucle à partir de « " + chemin + " »");
}

void Routeur::verifierConnu(const std::string& chemin) const {
    if (std::find(m_emplacements.begin(), m_emplacements.end(), chemin) == m_emplacements.end())
        throw std::invalid_argument("Routeur : emplacement inconnu « " + chemin + " »");
}

} // namespace moteur
