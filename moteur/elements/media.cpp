/*
 * Reads media data from the nearest ancestor and subscribes the caller.
 */
#include "moteur/elements/media.h"

namespace moteur {

Media DonneesMedia::de(Contexte& ctx) {
    const DonneesMedia* d = ctx.dependreDe<DonneesMedia>();
    return d ? d->media : Media{};
}

} // namespace moteur
