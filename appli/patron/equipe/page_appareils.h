// The owner page of the devices paired to the venue: when each last synchronised, whether the relay
// box is online, the removal of a lost device, and the sheet that asks the server for a one-time
// pairing code and shows it with its countdown.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <chrono>
#include <optional>
#include <string>

class PageAppareils : public moteur::ElementSansEtat {
public:
    explicit PageAppareils(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

namespace appareils {

// "Caisse", "Écran cuisine"…; a type the table lacks as its own text.
std::string libelleType(const std::string& type);

// The public page the application is installed from: the owner portal without its first host label
// ("https://pro.brasto.bj" gives "https://brasto.bj/appli"); a portal on a bare host or an IP
// address keeps its host.
std::string pageInstallation(const std::string& portail);
// The relay box's fixed address on the venue's network.
std::string adresseBoitier();

// The line under a pairing code: "Valable encore 9 min 05 s" while whole seconds are left, "Code
// expiré" after; nothing when `expireLe` is not a date-time.
std::optional<std::string> compteARebours(const std::string& expireLe, std::chrono::system_clock::time_point maintenant);

} // namespace appareils
