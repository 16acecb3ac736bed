#include "moteur/elements/rendu_hors_ecran.h"

namespace moteur {

namespace {
// A function-local static: the view layer sets it while the library's objects are initialised.
RenduHorsEcran& rendu() {
    static RenduHorsEcran r;
    return r;
}
} // namespace

QImage rendreHorsEcran(PtrElement racine, Taille logique, double ratio) {
    return rendu() ? rendu()(std::move(racine), logique, ratio) : QImage();
}

void poserRenduHorsEcran(RenduHorsEcran r) {
    rendu() = std::move(r);
}

} // namespace moteur
