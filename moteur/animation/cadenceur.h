// The ticker of animations: while started it calls back once per frame interval with the time
// elapsed since it started, measured on the engine's clock (virtual time in tests moves it). It is
// owned by whoever animates (a state): destroying it means it never calls back again.
#pragma once

#include "moteur/execution/horloge.h"
#include "moteur/execution/minuterie.h"

#include <functional>

namespace moteur {

class Cadenceur {
public:
    // The frame interval (60 frames per second).
    static constexpr Duree intervalle{16};

    explicit Cadenceur(std::function<void(Duree ecoule)> rappel) : m_rappel(std::move(rappel)) {}
    Cadenceur(const Cadenceur&) = delete;
    Cadenceur& operator=(const Cadenceur&) = delete;

    void demarrer();
    void arreter() { m_minuterie.annuler(); }
    bool actif() const { return m_minuterie.active(); }

private:
    std::function<void(Duree)> m_rappel;
    Minuterie m_minuterie;
    int64_t m_debut = 0;
};

} // namespace moteur
