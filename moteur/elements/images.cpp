/*
 * Builds picture elements. SVG comes from markup or from an asset file read once, and raster
 * images are decoded once in the constructor. mettreAJourRendu copies their fields onto the render
 * objects.
 */
#include "moteur/elements/images.h"

#include <QFile>
#include <QHash>

namespace moteur {

std::shared_ptr<const Svg> Svg::fichier(const QString& chemin, std::optional<double> l,
                                        std::optional<double> h) {
    // Assets are read once: screens rebuild their elements often.
    static QHash<QString, QByteArray> lus;
    auto it = lus.constFind(chemin);
    if (it == lus.constEnd()) {
        QFile f(chemin);
        QByteArray contenu;
        // A file that cannot be opened is cached as empty bytes, so that path is never tried again
        // while the program runs.
        if (f.open(QIODevice::ReadOnly)) contenu = f.readAll();
        it = lus.insert(chemin, contenu);
    }
    return cree<Svg>(*it, l, h);
}

std::unique_ptr<RenduBoite> Svg::creerRendu() const {
    return std::make_unique<RenduSvg>();
}

void Svg::mettreAJourRendu(RenduBoite& r) const {
    auto& s = static_cast<RenduSvg&>(r);
    s.definirDocument(document);
    s.definirTaillesVoulues(largeur, hauteur);
}

ImageBrute::ImageBrute(const QByteArray& octets, std::optional<double> l, std::optional<double> h,
                       Ajustement a, Cle cle)
    : ElementRenduFeuille(std::move(cle)), image(QImage::fromData(octets)), largeur(l), hauteur(h),
      ajustement(a) {}

std::unique_ptr<RenduBoite> ImageBrute::creerRendu() const {
    return std::make_unique<RenduImage>();
}

void ImageBrute::mettreAJourRendu(RenduBoite& r) const {
    auto& i = static_cast<RenduImage&>(r);
    i.definirImage(image);
    i.definirTaillesVoulues(largeur, hauteur);
    i.definirAjustement(ajustement);
}

} // namespace moteur
