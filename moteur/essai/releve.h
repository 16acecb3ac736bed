// What a frame laid out and painted, in a form two frames can be compared by: every render object in
// tree order with its type, size and offset, and the image. The differential check of the screens
// compares the frame a view made step by step with one made afresh from the same state.
#pragma once

#include "moteur/base/geometrie.h"

#include <QImage>
#include <string>
#include <vector>

namespace moteur {

class RenduBoite;
class Testeur;

struct BoiteRelevee {
    int profondeur = 0;
    std::string type;
    Taille taille;
    Decalage decalage;
    bool operator==(const BoiteRelevee&) const = default;
};

// The render objects under `racine` (itself included), depth first.
std::vector<BoiteRelevee> releverMiseEnPage(const RenduBoite& racine);
// The first place where two layouts differ, in words (its path of types, both sizes and offsets);
// empty when they are the same.
std::string differenceMiseEnPage(const std::vector<BoiteRelevee>& a, const std::vector<BoiteRelevee>& b);
// How many pixels differ (every pixel when the sizes differ). `masque`, when given, shows them in red
// over a faded copy of `a`.
int pixelsDifferents(const QImage& a, const QImage& b, QImage* masque = nullptr);

// A frame made step by step set beside one made afresh: the first difference of layout in words, the
// pixels that differ, and both images.
struct Comparaison {
    std::string miseEnPage;
    int pixels = 0;
    QImage pasAPas, neuve;
    bool egales() const { return miseEnPage.empty() && pixels == 0; }
    // Both images and the differing pixels, as `<prefixe>-pas-a-pas.png`, `-neuve.png`, `-ecart.png`.
    void enregistrer(const QString& prefixe) const;
};

// `t`'s root element mounted afresh in a second view of the same size, ratio and margins (new nodes,
// states and render objects; the same state containers, which the element names), its frames run
// until it asks for none, compared with `t`'s last frame.
Comparaison comparerAvecUneVueNeuve(Testeur& t);
// `t`'s frame compared with the frame the same view makes once it has dropped every cache and image
// it keeps between frames (nodes and states stay): see `Vue::toutRefaire`.
Comparaison comparerSansCaches(Testeur& t);

} // namespace moteur
