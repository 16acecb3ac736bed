#pragma once

#include <cstdint>

namespace essai {

// A port of 127.0.0.1 where nothing listens, and where nothing else can start listening while the
// test runs: a connection there is refused at once. The port stays bound (never listening) until the
// test program ends, so another test program running beside it cannot be handed the same port.
uint16_t portFerme();

} // namespace essai
