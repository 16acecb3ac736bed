// The yellow banner under the staff header while the device is offline, its clock is wrong, or it
// still has operations to send: what stays on the device and what it waits for. Takes no room
// otherwise.
#pragma once

#include "moteur/elements/composants.h"

#include <cstdint>
#include <string>
#include <utility>

struct Pret;

class Bandeau : public moteur::ElementSansEtat {
public:
    explicit Bandeau(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The banner's text as its bold first sentence and the rest; none when online with nothing queued
    // and the clock right. `relais`: the venue works through a relay box. `horlogeFausse`: the
    // server refused its certificate for its dates, so the device's clock is wrong.
    static std::optional<std::pair<std::string, std::string>> texte(bool enLigne, int64_t enAttente,
                                                                    bool relais, bool horlogeFausse = false);
    // Whether the ready device's venue works through a relay box (false when not ready, or when its
    // configuration has no readable authority).
    static bool parBoitier(const Pret* pret);
};
