/*
 * Records a render tree as a flat depth-first list of boxes and finds the first place where two
 * such lists disagree. It also counts the pixels that differ between two images, and builds the
 * Comparaison used by the two differential checks. releverMiseEnPage feeds differenceMiseEnPage,
 * and pixelsDifferents gives both the pixel count and the mask that enregistrer saves.
 * comparerAvecUneVueNeuve builds a second Testeur from the first view's settings.
 * comparerSansCaches reuses the same view after toutRefaire, so it must capture the image and
 * layout before that call.
 */
#include "moteur/essai/releve.h"

#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"
#include "moteur/rendu/boites.h"
#include "moteur/rendu/rendu.h"

#include <QColor>
#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace moteur {

namespace {
// Demangles through the Itanium ABI and falls back to the raw name when the status is nonzero or
// the result is null. Only a leading "moteur::" (8 characters) is stripped, so "moteur::X" becomes
// "X".
std::string nomDeType(const std::type_info& t) {
    int statut = 0;
    // __cxa_demangle returns malloc'd memory when given a null buffer, hence std::free as the
    // deleter.
    std::unique_ptr<char, void (*)(void*)> nom(abi::__cxa_demangle(t.name(), nullptr, nullptr, &statut), std::free);
    std::string s = statut == 0 && nom ? nom.get() : t.name();
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    if (s.rfind("moteur::", 0) == 0) s.erase(0, 8);
    return s;
}

std::string decrireBoite(const BoiteRelevee& b) {
    std::ostringstream s;
    s << b.type << " " << b.taille.largeur << "×" << b.taille.hauteur << " en (" << b.decalage.dx << ", "
      << b.decalage.dy << ")";
    return s.str();
}
} // namespace

std::vector<BoiteRelevee> releverMiseEnPage(const RenduBoite& racine) {
    std::vector<BoiteRelevee> v;
    // Held in a std::function so the lambda can call itself. Each node is pushed before its
    // children, with the root at depth 0 and one more per level.
    std::function<void(const RenduBoite&, int)> visiter = [&](const RenduBoite& r, int p) {
        v.push_back({p, nomDeType(typeid(r)), r.taille(), r.decalage()});
        r.visiterEnfants([&](RenduBoite& e) { visiter(e, p + 1); });
    };
    visiter(racine, 0);
    return v;
}

// chemin holds the types of the current entry's ancestors. Resizing to the entry's depth drops
// finished siblings, and a matching entry's type is then pushed. Example: a = [A@0, B@1, C@2] and
// b = [A@0, B@1, D@2] stop at i=2 with chemin ["A","B"], giving "A > B > " followed by both
// descriptions. Equal lists of equal length give an empty string.
std::string differenceMiseEnPage(const std::vector<BoiteRelevee>& a, const std::vector<BoiteRelevee>& b) {
    std::vector<std::string> chemin;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size()) {
            chemin.resize(size_t(a[i].profondeur));
            if (i < b.size() && a[i] == b[i]) {
                chemin.push_back(a[i].type);
                continue;
            }
        }
        std::string lieu;
        for (const std::string& c : chemin)
            lieu += c + " > ";
        // The side that has run out of entries prints "(rien)".
        return lieu + "\n  pas à pas : " + (i < a.size() ? decrireBoite(a[i]) : "(rien)") +
               "\n  à neuf    : " + (i < b.size() ? decrireBoite(b[i]) : "(rien)");
    }
    return {};
}

// Images of different sizes count as wholly different: 100×50 against 100×60 gives 6000, and the
// mask is a plain copy of a. Otherwise both images are converted to premultiplied ARGB32 so pixels
// compare as raw 32-bit values whatever their source format.
int pixelsDifferents(const QImage& a, const QImage& b, QImage* masque) {
    if (a.size() != b.size()) {
        if (masque) *masque = a;
        return std::max(a.width() * a.height(), b.width() * b.height());
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (masque) {
        *masque = x.convertToFormat(QImage::Format_ARGB32);
        for (int j = 0; j < masque->height(); ++j) {
            auto* ligne = reinterpret_cast<QRgb*>(masque->scanLine(j));
            // Fades each channel c to c/3 + 170, giving a range of 170 to 255: black becomes 170
            // and 255 stays 255. Alpha is forced opaque.
            for (int i = 0; i < masque->width(); ++i)
                ligne[i] = qRgba(qRed(ligne[i]) / 3 + 170, qGreen(ligne[i]) / 3 + 170, qBlue(ligne[i]) / 3 + 170, 255);
        }
    }
    int n = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto* lx = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const auto* ly = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i)
            if (lx[i] != ly[i]) {
                ++n;
                if (masque) masque->setPixel(i, j, qRgb(230, 0, 0));
            }
    }
    return n;
}

// The mask is not stored in Comparaison, so it is recomputed here from the two images.
void Comparaison::enregistrer(const QString& prefixe) const {
    pasAPas.save(prefixe + "-pas-a-pas.png", "PNG");
    neuve.save(prefixe + "-neuve.png", "PNG");
    QImage masque;
    pixelsDifferents(pasAPas, neuve, &masque);
    masque.save(prefixe + "-ecart.png", "PNG");
}

namespace {
// When only one tree has a root, the layout text is a fixed message. When neither has one, it
// stays empty and only the pixels decide egales().
Comparaison comparer(const RenduBoite* a, const QImage& ia, const RenduBoite* b, const QImage& ib) {
    Comparaison c;
    c.pasAPas = ia;
    c.neuve = ib;
    if (a && b) c.miseEnPage = differenceMiseEnPage(releverMiseEnPage(*a), releverMiseEnPage(*b));
    else if (a || b) c.miseEnPage = "un seul des deux arbres a une racine";
    c.pixels = pixelsDifferents(ia, ib);
    return c;
}
} // namespace

// The new Testeur takes its starting instant from the installed virtual clock, which is t's, so
// both views see the same time. Its destructor reinstalls t's clock and error hook when neuf
// leaves scope.
Comparaison comparerAvecUneVueNeuve(Testeur& t) {
    Vue& vue = t.vue();
    Testeur neuf(vue.tailleLogique(), vue.ratio());
    neuf.vue().fond = vue.fond;
    neuf.vue().definirMarges(vue.remplissage(), vue.encarts());
    neuf.monter(vue.element());
    // Must be taken before neuf is destroyed, since its render tree belongs to its view.
    Comparaison c = comparer(vue.rendu(), t.image(), neuf.vue().rendu(), neuf.image());
    // What went wrong while the fresh view was built belongs to the test.
    t.erreurs.insert(t.erreurs.end(), neuf.erreurs.begin(), neuf.erreurs.end());
    return c;
}

Comparaison comparerSansCaches(Testeur& t) {
    // Image and layout are captured before toutRefaire drops the caches. pomper(true) then
    // guarantees at least one new frame even if none is requested.
    const QImage avant = t.image();
    const auto releve = t.vue().rendu() ? releverMiseEnPage(*t.vue().rendu()) : std::vector<BoiteRelevee>{};
    t.vue().toutRefaire();
    t.pomper(true);
    Comparaison c;
    c.pasAPas = avant;
    c.neuve = t.image();
    // Unlike comparer, the layout text stays empty if the view has no root after the rebuild.
    if (t.vue().rendu()) c.miseEnPage = differenceMiseEnPage(releve, releverMiseEnPage(*t.vue().rendu()));
    c.pixels = pixelsDifferents(c.pasAPas, c.neuve);
    return c;
}

} // namespace moteur
