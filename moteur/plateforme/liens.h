// Opening a link outside the application (browser, phone, mail): only the schemes a venue's
// screens use are handed to the system; anything else is refused.
#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <vector>

namespace moteur {

// https, http, tel and mailto, with something after the scheme; http(s) links need a host.
bool lienAutorise(const QUrl& lien);

class OuvreurLiens {
public:
    virtual ~OuvreurLiens() = default;
    // True when the platform opened the link; false when it refused it or could not (never throws
    // for a refused link).
    virtual QCoro::Task<bool> ouvrir(QUrl lien) = 0;
};

// The system's default application for the link (QDesktopServices).
class OuvreurLiensSysteme : public OuvreurLiens {
public:
    QCoro::Task<bool> ouvrir(QUrl lien) override;
};

// Test double: records the links it was asked to open and answers `reponse` for the allowed ones.
class OuvreurLiensFactice : public OuvreurLiens {
public:
    QCoro::Task<bool> ouvrir(QUrl lien) override;
    std::vector<QUrl> ouverts;
    bool reponse = true;
};

} // namespace moteur
