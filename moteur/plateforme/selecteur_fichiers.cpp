#include "moteur/plateforme/selecteur_fichiers.h"

#include <QBuffer>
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

QCoro::Task<std::optional<FichierChoisi>> SelecteurFichiers::choisirImage(QString titre,
                                                                          OptionsImage options) {
    std::vector<FiltreFichiers> filtres{filtreImages()};
    const std::optional<QString> chemin = co_await choisirChemin(std::move(titre), std::move(filtres));
    if (!chemin) co_return std::nullopt;
    FichierChoisi fichier = lire(*chemin);
    fichier.octets = reduireImage(fichier.octets, options);
    co_return fichier;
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
