// The documents and temporary folders of the platform, created when missing.
#pragma once

#include <QString>

namespace moteur {

// A folder that cannot be created is thrown as std::runtime_error with a French text.
class Dossiers {
public:
    virtual ~Dossiers() = default;
    virtual QString documents() = 0;
    virtual QString temporaire() = 0;
};

// The user's documents folder and the system's temporary folder (QStandardPaths).
class DossiersSysteme : public Dossiers {
public:
    QString documents() override;
    QString temporaire() override;
};

// Test double: "documents" and "temporaire" under a given root folder.
class DossiersFactices : public Dossiers {
public:
    explicit DossiersFactices(QString racine) : m_racine(std::move(racine)) {}
    QString documents() override;
    QString temporaire() override;

private:
    QString m_racine;
};

// `chemin` itself, made with its parents when missing.
QString dossierCree(const QString& chemin);

} // namespace moteur
