/*
 * Resolves the documents and temporary folders, creating each with its parents, and returns its
 * absolute path. The system version asks QStandardPaths; the test version places both under its
 * root.
 */
#include "moteur/plateforme/dossiers.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace moteur {

QString dossierCree(const QString& chemin) {
    // An empty path is refused before mkpath; mkpath also succeeds when the folder already exists.
    if (chemin.isEmpty() || !QDir().mkpath(chemin))
        throw std::runtime_error("Le dossier « " + chemin.toStdString() + " » n’a pas pu être créé.");
    return QDir(chemin).absolutePath();
}

QString DossiersSysteme::documents() {
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When there is no documents location, the home folder is used instead.
    if (d.isEmpty()) d = QDir::homePath();
    return dossierCree(d);
}

QString DossiersSysteme::temporaire() {
    return dossierCree(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

QString DossiersFactices::documents() {
    return dossierCree(m_racine + QStringLiteral("/documents"));
}

QString DossiersFactices::temporaire() {
    return dossierCree(m_racine + QStringLiteral("/temporaire"));
}

} // namespace moteur
