// Renders an element tree offscreen into an image, for pictures made of elements (a poster to share).
// The engine's view layer provides the rendering when the engine is loaded; the application reaches
// it here, below the view, without knowing the view.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/elements/element.h"

#include <QImage>
#include <functional>

namespace moteur {

using RenduHorsEcran = std::function<QImage(PtrElement racine, Taille logique, double ratio)>;

// One frame of `racine` at the logical size and device pixel ratio r, on white, into an image of
// the device size; a null image when no rendering is provided.
QImage rendreHorsEcran(PtrElement racine, Taille logique, double ratio);
// Set once by the view layer.
void poserRenduHorsEcran(RenduHorsEcran rendu);

} // namespace moteur
