// The microtask queue: work queued here runs before the next event and before the next frame.
#pragma once

#include <functional>

namespace moteur {

namespace microtaches {
void planifier(std::function<void()> f);
// Runs every queued task, also those queued meanwhile; exceptions go to the error hook.
void vider();
bool vide();
} // namespace microtaches

} // namespace moteur
