/*
 * Checks a link's scheme and target before either opener acts on it. The system opener then hands
 * an allowed link to QDesktopServices, and the test double records it and answers `reponse`. A
 * refused link answers false in both.
 */
#include "moteur/plateforme/liens.h"

#include <QDesktopServices>

namespace moteur {

bool lienAutorise(const QUrl& lien) {
    if (!lien.isValid()) return false;
    const QString schema = lien.scheme().toLower();
    // A scheme alone, such as "https:", has an empty host and is refused.
    if (schema == QLatin1String("https") || schema == QLatin1String("http")) return !lien.host().isEmpty();
    if (schema == QLatin1String("tel") || schema == QLatin1String("mailto")) return !lien.path().isEmpty();
    return false;
}

QCoro::Task<bool> OuvreurLiensSysteme::ouvrir(QUrl lien) {
    if (!lienAutorise(lien)) co_return false;
    co_return QDesktopServices::openUrl(lien);
}

QCoro::Task<bool> OuvreurLiensFactice::ouvrir(QUrl lien) {
    if (!lienAutorise(lien)) co_return false;
    ouverts.push_back(lien);
    co_return reponse;
}

} // namespace moteur
