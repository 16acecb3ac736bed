// Marked steps of work whose writes must hold together whatever moment the process dies at. A test
// sets a stop to end the work at a step (an exception, or the process ended there) and proves that
// what was written before it is enough; with no stop set, a step does nothing.
#pragma once

#include <functional>
#include <string_view>

namespace etapes {

// Called at every step reached, with its name, on the thread that reaches it; none removes it.
void poserArret(std::function<void(std::string_view etape)> arret);
void marquer(std::string_view etape);

} // namespace etapes
