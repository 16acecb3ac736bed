#include "moteur/plateforme/selecteur_fichiers.h"

#include <QBuffer>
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
            FichierChoisi fichier = lire(chemin);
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

FichierChoisi SelecteurFichiers::lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Le fichier choisi n’a pas pu être lu.");
    FichierChoisi fichier{QFileInfo(chemin).fileName(), f.readAll()};
    if (f.error() != QFileDevice::NoError) throw std::runtime_error("Le fichier choisi n’a pas pu être lu.");
    return fichier;
}

QByteArray SelecteurFichiers::reduireImage(const QByteArray& octets, const OptionsImage& options) {
    QBuffer entree;
    entree.setData(octets);
    entree.open(QIODevice::ReadOnly);
    QImageReader lecteur(&entree);
    const QByteArray format = lecteur.format();
    const QSize taille = lecteur.size();
    if (format.isEmpty() || !taille.isValid())
        throw std::runtime_error("Ce fichier n’est pas une image lisible.");
    if (taille.width() <= options.largeurMax && taille.height() <= options.hauteurMax) return octets;

    lecteur.setAutoTransform(true);
    const QImage image = lecteur.read();
    if (image.isNull()) throw std::runtime_error("Ce fichier n’est pas une image lisible.");
    const QImage reduite =
        image.scaled(options.largeurMax, options.hauteurMax, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray sortie;
    QBuffer tampon(&sortie);
    tampon.open(QIODevice::WriteOnly);
    // Formats Qt can read but not write (GIF) come out as PNG.
    const bool inscriptible = QImageWriter::supportedImageFormats().contains(format);
    QImageWriter ecrivain(&tampon, inscriptible ? format : QByteArray("png"));
    ecrivain.setQuality(options.qualite);
    if (!ecrivain.write(reduite)) throw std::runtime_error("L’image n’a pas pu être réduite.");
    return sortie;
}

FiltreFichiers SelecteurFichiers::filtreImages() {
    return {QStringLiteral("Images"),
            {"png", "jpg", "jpeg", "webp", "gif", "bmp"},
            {"image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp"}};
}

} // namespace moteur
