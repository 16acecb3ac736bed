// Frame callbacks: what animates asks to be called once at the start of the next frame, with that
// frame's time on the engine's clock. Views hear when a frame is wanted (a window then asks the
// system for its next frame); while nothing animates, nothing is asked for.
#pragma once

#include "moteur/base/flux.h"

#include <cstdint>
#include <functional>

namespace moteur::rappelsImage {

using Rappel = std::function<void(int64_t horodatageMs)>;

// Registers `f` for the next frame only; answers an id for `annuler`.
uint64_t demander(Rappel f);
// Drops a callback that has not run yet (also one due later in the frame being run).
void annuler(uint64_t id);
// Whether some callback waits for a frame.
bool enAttente();
// Run by a view at the start of its frame. A callback registered meanwhile waits for the next
// frame; exceptions go to the error hook.
void executer(int64_t horodatageMs);
// `f` is told when a callback is registered and no frame has been asked for since the last run.
[[nodiscard]] Abonnement ecouterDemandes(std::function<void()> f);

} // namespace moteur::rappelsImage
