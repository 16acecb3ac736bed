/*
 * The desktop share opens an existing file with its default application, or else its folder, and
 * throws when neither opens. The test double throws when `echec` is set; otherwise it records the
 * path and MIME type.
 */
#include "moteur/plateforme/partage.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace moteur {

// The MIME type argument is unnamed here and plays no part in what is opened.
QCoro::Task<> PartageBureau::partager(QString chemin, QString) {
    const QFileInfo info(chemin);
    // A folder or a missing path is refused before anything is opened.
    if (!info.isFile()) throw std::runtime_error("Le fichier à partager est introuvable.");
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) co_return;
    // Fallback when no application takes the file: its folder is opened instead.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()))) co_return;
    throw std::runtime_error("Aucune application de ce poste ne peut ouvrir ce fichier.");
}

QCoro::Task<> PartageFactice::partager(QString chemin, QString typeMime) {
    if (echec) throw std::runtime_error("Le partage n’est pas disponible sur ce poste.");
    partages.push_back({chemin, typeMime});
    co_return;
}

} // namespace moteur
