// A timer owned by whoever holds it: destroying or cancelling it means the callback never runs.
// Exceptions from the callback go to the error hook.
#pragma once

#include "moteur/execution/horloge.h"

#include <functional>
#include <memory>

namespace moteur {

class Minuterie {
public:
    Minuterie() = default;
    // Once after `delai`, or every `delai` when `periodique`.
    Minuterie(Duree delai, std::function<void()> f, bool periodique = false);
    ~Minuterie();
    Minuterie(const Minuterie&) = delete;
    Minuterie& operator=(const Minuterie&) = delete;
    Minuterie(Minuterie&& o) noexcept;
    Minuterie& operator=(Minuterie&& o) noexcept;

    void annuler();
    bool active() const;

private:
    struct Etat;
    std::shared_ptr<Etat> m_etat;
};

} // namespace moteur
