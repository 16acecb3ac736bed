// Snapping of logical lengths to the device-pixel grid of ratio r: v → floor(v × r + 0.5) / r.
#pragma once

#include <cmath>

namespace moteur {

inline double accrocher(double v, double r) {
    return std::floor(v * r + 0.5) / r;
}
inline double versPixels(double v, double r) {
    return std::floor(v * r + 0.5);
}
// A stroke or border width on whole device pixels: never above the given width, never below one
// device pixel (0 stays 0).
inline double epaisseurEntiere(double w, double r) {
    if (w <= 0) return w;
    const double e = std::floor(w * r) / r;
    return e == w ? w : std::max(e, 1 / r);
}

} // namespace moteur
