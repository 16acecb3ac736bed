// Secure storage in one file per installation, readable and writable by the user only (0600 in a
// 0700 folder), rewritten atomically on every change.
#pragma once

#include "moteur/plateforme/stockage_securise.h"

#include <QString>

#include <map>

namespace moteur {

class StockageFichier : public StockageSecurise {
public:
    // `dossier`: the folder of the file; empty means the application's local data folder.
    explicit StockageFichier(QString dossier = {});

    QCoro::Task<std::optional<std::string>> lire(std::string cle) override;
    QCoro::Task<> ecrire(std::string cle, std::string valeur) override;
    QCoro::Task<> effacer(std::string cle) override;

    // Full path of the file.
    QString chemin() const;

    static constexpr const char* nomFichier = "stockage-securise.json";

private:
    using Valeurs = std::map<std::string, std::string>;
    // The stored values (none for a missing file), or nothing when the file's content cannot be
    // decoded; throws when the file exists but cannot be opened.
    std::optional<Valeurs> decoder() const;
    void enregistrer(const Valeurs& valeurs) const;

    QString m_dossier;
};

} // namespace moteur
