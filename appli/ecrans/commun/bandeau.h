// The yellow banner under the staff header while the device is offline or still has operations to
// send: what stays on the device and what waits for the network. Takes no room otherwise.
#pragma once

#include "moteur/elements/composants.h"

#include <cstdint>
#include <string>
#include <utility>

class Bandeau : public moteur::ElementSansEtat {
public:
    explicit Bandeau(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The banner's text as its bold first sentence and the rest; none when online with nothing queued.
    // `relais`: the venue works through a relay box.
    static std::optional<std::pair<std::string, std::string>> texte(bool enLigne, int64_t enAttente,
                                                                    bool relais);
};
