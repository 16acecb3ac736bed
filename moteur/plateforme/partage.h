// Handing a file to the user: the share sheet where the platform has one. On a desktop the file
// is opened with its default application, from which the user sends or prints it.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace moteur {

// A failure is thrown as std::runtime_error with a French text.
class Partage {
public:
    virtual ~Partage() = default;
    // Completes once the platform has been handed the file.
    virtual QCoro::Task<> partager(QString chemin, QString typeMime) = 0;
};

// Linux: the desktop opens the file (QDesktopServices), or its folder when no application takes it.
class PartageBureau : public Partage {
public:
    QCoro::Task<> partager(QString chemin, QString typeMime) override;
};

// Test double: records what was shared; can fail as a platform without a share sheet.
class PartageFactice : public Partage {
public:
    struct Fichier {
        QString chemin;
        QString typeMime;
    };
    QCoro::Task<> partager(QString chemin, QString typeMime) override;
    std::vector<Fichier> partages;
    bool echec = false;
};

} // namespace moteur
