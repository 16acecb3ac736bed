#include "moteur/plateforme/selecteur_fichiers.h"
#include "moteur/plateforme/image_entiere.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThreadPool>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <stdexcept>

namespace moteur {

QCoro::Task<std::optional<FichierChoisi>>
SelecteurFichiers::choisirFichier(QString titre, std::vector<FiltreFichiers> filtres) {
    const std::optional<QString> chemin = co_await choisirChemin(std::move(titre), std::move(filtres));
    if (!chemin) co_return std::nullopt;
    co_return lire(*chemin);
}

QCoro::Task<std::vector<QString>> SelecteurFichiers::choisirChemins(QString titre,
                                                                   std::vector<FiltreFichiers> filtres) {
    std::vector<QString> chemins;
    if (std::optional<QString> chemin = co_await choisirChemin(std::move(titre), std::move(filtres)))
        chemins.push_back(std::move(*chemin));
    co_return chemins;
}

QCoro::Task<std::optional<FichierChoisi>> SelecteurFichiers::choisirImage(QString titre,
                                                                          OptionsImage options) {
    std::vector<FiltreFichiers> filtres{filtreImages()};
    const std::optional<QString> chemin = co_await choisirChemin(std::move(titre), std::move(filtres));
    if (!chemin) co_return std::nullopt;
    co_return co_await lireImage(*chemin, options);
}

QCoro::Task<std::vector<FichierChoisi>> SelecteurFichiers::choisirImages(QString titre, OptionsImage options) {
    std::vector<FiltreFichiers> filtres{filtreImages()};
    const std::vector<QString> chemins = co_await choisirChemins(std::move(titre), std::move(filtres));
    std::vector<FichierChoisi> images;
    for (const QString& chemin : chemins)
        images.push_back(co_await lireImage(chemin, options));
    co_return images;
}

QCoro::Task<FichierChoisi> SelecteurFichiers::lireImage(QString chemin, OptionsImage options) {
    auto promesse = std::make_shared<QPromise<FichierChoisi>>();
    const QFuture<FichierChoisi> travail = promesse->future();
    promesse->start();
    QThreadPool::globalInstance()->start([promesse, chemin, options] {
        try {
            FichierChoisi fichier = lire(chemin, options.octetsMax);
            fichier.octets = reduireImage(fichier.octets, options);
            promesse->addResult(std::move(fichier));
        } catch (...) {
            // The failure reaches the awaiting thread as it was thrown.
            promesse->setException(std::current_exception());
        }
        promesse->finish();
    });
    co_return co_await travail;
}

FichierChoisi SelecteurFichiers::lire(const QString& chemin, std::optional<qint64> octetsMax) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Le fichier choisi n’a pas pu être lu.");
    if (octetsMax && f.size() > *octetsMax) throw std::runtime_error("Le fichier choisi est trop lourd.");
    // Read one byte past the bound: a file that grows, or a device whose size says nothing, is
    // refused all the same.
    FichierChoisi fichier{QFileInfo(chemin).fileName(), octetsMax ? f.read(*octetsMax + 1) : f.readAll()};
    if (f.error() != QFileDevice::NoError) throw std::runtime_error("Le fichier choisi n’a pas pu être lu.");
    if (octetsMax && fichier.octets.size() > *octetsMax) throw std::runtime_error("Le fichier choisi est trop lourd.");
    return fichier;
}

namespace {

// The pixels alone: none of the text, location or camera data the decoded picture carried (the
// writers put a picture's texts back into the file); its colour space is kept.
QImage pixelsSeuls(const QImage& image) {
    const QImage source =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage nue(source.constBits(), source.width(), source.height(), source.bytesPerLine(), source.format());
    nue = nue.copy(); // owns its pixels, with no metadata
    nue.setColorSpace(image.colorSpace());
    return nue;
}

} // namespace

QByteArray SelecteurFichiers::reduireImage(const QByteArray& octets, const OptionsImage& options) {
    QBuffer entree;
    entree.setData(octets);
    entree.open(QIODevice::ReadOnly);
    QImageReader lecteur(&entree);
    const QByteArray format = lecteur.format();
    const QSize taille = lecteur.size();
    // A cut JPEG, GIF or BMP decodes without an error, its missing part filled in: its own structure
    // tells it.
    if (format.isEmpty() || !taille.isValid() || !imageEntiere(octets, format))
        throw std::runtime_error("Ce fichier n’est pas une image lisible.");

    // Decoded whole every time (a cut or damaged file is refused here, not sent), at the reduced size
    // straight away when it is larger: JPEG then decodes at that size.
    lecteur.setAutoTransform(true);
    QSize bornes(options.largeurMax, options.hauteurMax);
    if (lecteur.transformation() & QImageIOHandler::TransformationRotate90) bornes.transpose();
    if (taille.width() > bornes.width() || taille.height() > bornes.height()) {
        lecteur.setScaledSize(taille.scaled(bornes, Qt::KeepAspectRatio));
        lecteur.setQuality(100); // smooth scaling
    }
    const QImage image = lecteur.read();
    if (image.isNull()) throw std::runtime_error("Ce fichier n’est pas une image lisible.");

    // Always encoded again from its pixels: what the camera wrote beside them (the place where the
    // photo was taken) does not leave the device.
    QByteArray sortie;
    QBuffer tampon(&sortie);
    tampon.open(QIODevice::WriteOnly);
    // Formats Qt can read but not write (GIF) come out as PNG.
    const bool inscriptible = QImageWriter::supportedImageFormats().contains(format);
    QImageWriter ecrivain(&tampon, inscriptible ? format : QByteArray("png"));
    ecrivain.setQuality(options.qualite);
    if (!ecrivain.write(pixelsSeuls(image))) throw std::runtime_error("L’image n’a pas pu être réduite.");
    return sortie;
}

FiltreFichiers SelecteurFichiers::filtreImages() {
    return {QStringLiteral("Images"),
            {"png", "jpg", "jpeg", "webp", "gif", "bmp"},
            {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"}};
}

} // namespace moteur
