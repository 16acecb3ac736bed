// What a screen knows of where it is shown: logical size (fractional), device pixel ratio r, the
// paddings the system keeps (notches, bars) and the insets it covers (on-screen keyboard).
#pragma once

#include "moteur/base/marges.h"
#include "moteur/elements/herite.h"

namespace moteur {

struct Media {
    Taille taille;
    double ratio = 1;
    Marges remplissage;
    Marges encarts;
    bool operator==(const Media&) const = default;
};

class DonneesMedia : public ElementHerite {
public:
    DonneesMedia(Media media, PtrElement enfant) : ElementHerite(std::move(enfant)), media(media) {}
    bool doitNotifier(const ElementHerite& ancien) const override {
        return static_cast<const DonneesMedia&>(ancien).media != media;
    }
    // The nearest media data above `ctx` (a default when there is none); `ctx` depends on it.
    static Media de(Contexte& ctx);
    Media media;
};

} // namespace moteur
