/*
 * Keeps string key/value pairs in one JSON object file in the application's data folder, readable
 * and writable by the user alone. Each operation resolves the path and decodes the whole file. A
 * change writes the whole object again through QSaveFile, so the old file is replaced only on
 * commit. A missing file counts as empty; an undecodable one makes lire throw StockageIllisible,
 * while ecrire and effacer overwrite it.
 */
#include "moteur/plateforme/stockage_fichier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace moteur {

namespace {

// Owner read and write only; the folder adds execute so that it can be entered.
constexpr QFileDevice::Permissions permissionsFichier =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions permissionsDossier =
    permissionsFichier | QFileDevice::ExeOwner | QFileDevice::ExeUser;

// Every failure message names the path involved.
[[noreturn]] void echouer(const char* quoi, const QString& chemin) {
    throw std::runtime_error(std::string("Stockage sécurisé : ") + quoi + " (" + chemin.toStdString() + ")");
}

} // namespace

StockageFichier::StockageFichier(QString dossier) : m_dossier(std::move(dossier)) {}

QString StockageFichier::chemin() const {
    // Resolved on each use: the application's name, which the data folder follows, may be set later.
    QString dossier = m_dossier;
    // An empty folder given at construction means the platform's local data folder.
    if (dossier.isEmpty()) dossier = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // writableLocation answers empty when it has no such folder.
    if (dossier.isEmpty()) throw std::runtime_error("Stockage sécurisé : aucun dossier de données");
    return QDir(dossier).filePath(QString::fromLatin1(nomFichier));
}

std::optional<StockageFichier::Valeurs> StockageFichier::decoder() const {
    const QString fichier = chemin();
    QFile f(fichier);
    // No file yet: an empty set of values, not an error.
    if (!f.exists()) return Valeurs{};
    if (!f.open(QIODevice::ReadOnly)) echouer("lecture impossible", fichier);
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &erreur);
    // nullopt marks undecodable content (bad JSON or not an object); a file that exists but cannot
    // be opened throws instead.
    if (erreur.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    Valeurs valeurs;
    const QJsonObject objet = document.object();
    for (auto it = objet.begin(); it != objet.end(); ++it) {
        // A single non-string value makes the whole file count as undecodable.
        if (!it.value().isString()) return std::nullopt;
        valeurs.emplace(it.key().toStdString(), it.value().toString().toStdString());
    }
    return valeurs;
}

void StockageFichier::enregistrer(const Valeurs& valeurs) const {
    const QString fichier = chemin();
    const QString dossier = QFileInfo(fichier).absolutePath();
    // mkpath also succeeds when the folder already exists; its permissions are tightened on every
    // write.
    if (!QDir().mkpath(dossier)) echouer("dossier impossible à créer", dossier);
    if (!QFile::setPermissions(dossier, permissionsDossier))
        echouer("dossier impossible à protéger", dossier);

    QJsonObject objet;
    for (const auto& [cle, valeur] : valeurs)
        objet.insert(QString::fromStdString(cle), QString::fromStdString(valeur));

    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly)) echouer("écriture impossible", fichier);
    // The new file is readable by the user alone before a single byte of it is written.
    if (!f.setPermissions(permissionsFichier)) {
        // Discards the temporary file, so the previous content stays in place.
        f.cancelWriting();
        echouer("fichier impossible à protéger", fichier);
    }
    const QByteArray octets = QJsonDocument(objet).toJson(QJsonDocument::Compact);
    // A short write or a failed commit leaves the previous file as it was.
    if (f.write(octets) != octets.size() || !f.commit()) echouer("écriture impossible", fichier);
}

QCoro::Task<std::optional<std::string>> StockageFichier::lire(std::string cle) {
    const std::optional<Valeurs> valeurs = decoder();
    if (!valeurs) throw StockageIllisible("Stockage sécurisé : fichier illisible (" + chemin().toStdString() + ")");
    const auto it = valeurs->find(cle);
    // A missing key, or a missing file, answers nothing.
    if (it == valeurs->end()) co_return std::nullopt;
    co_return it->second;
}

QCoro::Task<> StockageFichier::ecrire(std::string cle, std::string valeur) {
    // A file whose content cannot be decoded is replaced: what it held is lost already, and keeping
    // it would leave the device unable to pair again.
    Valeurs valeurs = decoder().value_or(Valeurs{});
    // Replaces any value already under the same key.
    valeurs[std::move(cle)] = std::move(valeur);
    enregistrer(valeurs);
    co_return;
}

QCoro::Task<> StockageFichier::effacer(std::string cle) {
    // No file: there is nothing to erase, and no file is created.
    if (!QFile::exists(chemin())) co_return;
    std::optional<Valeurs> valeurs = decoder();
    // A key absent from a readable file causes no write. An undecodable file falls through and is
    // replaced by an empty object.
    if (valeurs && valeurs->erase(cle) == 0) co_return;
    enregistrer(valeurs.value_or(Valeurs{}));
}

// On this platform, secure storage is this file store in the default data folder.
std::unique_ptr<StockageSecurise> stockageSecuriseSysteme() {
    return std::make_unique<StockageFichier>();
}

} // namespace moteur
