// File and image selection of the platform: the user picks one file, which is read whole. The
// platform part only answers a path; reading and the reduction of large pictures are shared.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace moteur {

// One group of accepted files, shown under its label ("Excel ou CSV").
struct FiltreFichiers {
    QString libelle;
    QStringList extensions; // without the dot: "csv"
    QStringList typesMime;
};

// A picked file: its name (without folder) and its whole content.
struct FichierChoisi {
    QString nom;
    QByteArray octets;
};

// Limits of a picked picture: a larger one is scaled down to fit, keeping its proportions.
struct OptionsImage {
    int qualite = 85; // 0 to 100, for the pictures that are encoded again
    int largeurMax = 1600;
    int hauteurMax = 1600;
    qint64 octetsMax = 40 * 1024 * 1024; // of the picked file: a larger one is refused unread
};

// A failure of the platform selector or of reading the file is thrown as std::runtime_error with a
// French text; a cancelled selection is no failure (nothing is answered).
class SelecteurFichiers {
public:
    virtual ~SelecteurFichiers() = default;

    // The chosen file's full path, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> choisirChemin(QString titre,
                                                              std::vector<FiltreFichiers> filtres) = 0;

    // Several files among the filters: their full paths in the order picked, none when the user
    // cancelled. A platform that picks one file at a time gives at most one.
    virtual QCoro::Task<std::vector<QString>> choisirChemins(QString titre, std::vector<FiltreFichiers> filtres);

    // One file among the filters, read whole.
    QCoro::Task<std::optional<FichierChoisi>> choisirFichier(QString titre,
                                                             std::vector<FiltreFichiers> filtres);
    // One picture (PNG, JPEG, WebP, GIF, BMP), read within its byte bound, decoded and encoded again
    // (reduced to the limits when it is larger).
    QCoro::Task<std::optional<FichierChoisi>> choisirImage(QString titre, OptionsImage options = {});
    // Several pictures, each read and reduced like `choisirImage`; empty when the user cancelled.
    QCoro::Task<std::vector<FichierChoisi>> choisirImages(QString titre, OptionsImage options = {});

    // Reads and reduces a picture on a worker thread: the UI thread keeps painting meanwhile. The
    // task completes on the awaiting thread, with the picture or the failure of `lire` or
    // `reduireImage`.
    static QCoro::Task<FichierChoisi> lireImage(QString chemin, OptionsImage options);

    // The whole content of a chosen file; throws with a French text when it cannot be read or holds
    // more than `octetsMax` bytes.
    static FichierChoisi lire(const QString& chemin, std::optional<qint64> octetsMax = std::nullopt);
    // The picture decoded whole, scaled down to the limits when it is larger, and encoded again from
    // its pixels alone in its own format (JPEG at the given quality; GIF as PNG): no text, camera or
    // location data of the file goes with it. Throws when the bytes do not decode.
    static QByteArray reduireImage(const QByteArray& octets, const OptionsImage& options);
    // The filter of pictures used by choisirImage.
    static FiltreFichiers filtreImages();
};

} // namespace moteur
