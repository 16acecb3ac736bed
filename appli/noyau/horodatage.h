// The device timestamp written into operation envelopes and claims ("horodatage_appareil").
#pragma once

#include <chrono>
#include <string>

// UTC, "YYYY-MM-DDTHH:MM:SS.ffffffZ" with six fraction digits (microseconds), or three (milliseconds)
// when the microseconds within the millisecond are zero.
std::string horodatageAppareil(std::chrono::system_clock::time_point instant);
// The same for the application clock (format::horloge).
std::string horodatageAppareil();
