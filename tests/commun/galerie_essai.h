#pragma once

// Where the gallery pictures go: the build tree's galerie folder, found beside the test program
// (BRASTO_GALERIE is a path relative to the program's folder, the same in every build tree, so the
// tests' objects stay the same from one checkout to another).

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace essai {

inline QString dossierGalerie() {
    const QString d = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                      QStringLiteral(BRASTO_GALERIE));
    QDir().mkpath(d);
    return d;
}

} // namespace essai
