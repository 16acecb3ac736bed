// The ticker of animations: while started it is called back once per frame, at the start of the
// frame, with the time elapsed since it started on the engine's clock (virtual time in tests). It
// asks for the next frame only while it runs, so an idle engine asks for none. It is owned by
// whoever animates (a state): destroying it means it never calls back again.
#pragma once

#include "moteur/execution/horloge.h"

#include <functional>
#include <memory>

namespace moteur {

class Cadenceur {
public:
    // The frame interval the harness gives between two frames (60 frames per second).
    static constexpr Duree intervalle{16};

    explicit Cadenceur(std::function<void(Duree ecoule)> rappel);
    ~Cadenceur();
    Cadenceur(const Cadenceur&) = delete;
    Cadenceur& operator=(const Cadenceur&) = delete;

    void demarrer();
    void arreter();
    bool actif() const;

private:
    struct Etat;
    std::shared_ptr<Etat> m_etat;
};

} // namespace moteur
