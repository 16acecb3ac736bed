#include "patron/fichiers.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/textes.h"

#include "moteur/etat/conteneur.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace {

QCoro::Task<> partager(std::shared_ptr<const moteur::ServicesPlateforme> services, QByteArray octets, std::string nom,
                       std::string typeMime) {
    QString dossier;
    try {
        if (services->dossiers) dossier = services->dossiers->temporaire();
    } catch (const std::exception&) {
        throw ErreurFichier(); // a folder that cannot be made is a file that cannot be written
    }
    if (dossier.isEmpty() || !QDir().mkpath(dossier)) throw ErreurFichier();
    const QString chemin = QDir(dossier).filePath(QString::fromStdString(nomFichierPropre(nom)));
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichier.write(octets) != octets.size() ||
        !fichier.flush())
        throw ErreurFichier();
    fichier.close();
    if (!services->partage) throw std::runtime_error("Le partage de fichiers n’est pas disponible sur cet appareil.");
    co_await services->partage->partager(chemin, QString::fromStdString(typeMime));
}

} // namespace

const moteur::Fournisseur<PartageFichier> partageFichierProvider([](moteur::Ref ref) -> PartageFichier {
    auto services = ref.lire(plateformeProvider);
    return [services](QByteArray octets, std::string nom, std::string typeMime) {
        return partager(services, std::move(octets), std::move(nom), std::move(typeMime));
    };
});

std::string nomFichierPropre(std::string_view nom) {
    std::string propre;
    for (const char c : nom) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) continue;
        propre.push_back(c);
    }
    for (size_t i; (i = propre.find("..")) != std::string::npos;)
        propre.erase(i, 2);
    // Windows drops trailing dots and blanks; a leading dot hides the file.
    while (!propre.empty() && (propre.back() == '.' || propre.back() == ' '))
        propre.pop_back();
    while (!propre.empty() && (propre.front() == '.' || propre.front() == ' '))
        propre.erase(0, 1);
    return propre.empty() ? std::string("fichier") : propre;
}

QCoro::Task<bool> telechargerPatron(moteur::Conteneur& conteneur, std::string chemin, std::string nom,
                                    std::string typeMime) {
    const Annonces annonces = annoncesDe(conteneur);
    const PartageFichier partage = conteneur.lire(partageFichierProvider);
    const std::shared_ptr<Api> api = conteneur.lire(apiPatronProvider);
    annonces.info("Préparation du fichier…");
    QByteArray octets;
    try {
        octets = co_await api->telecharger(chemin);
    } catch (const ErreurApi& e) {
        annonces.erreur(e.message);
        co_return false;
    } catch (...) {
        annonces.erreur(textes::erreurInconnue);
        co_return false;
    }
    try {
        co_await partage(std::move(octets), std::move(nom), std::move(typeMime));
    } catch (const std::runtime_error& e) { // the file's or the share sheet's own French text
        annonces.erreur(e.what());
        co_return false;
    } catch (...) {
        annonces.erreur(textes::erreurInconnue);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> telechargerPatron(moteur::Conteneur& conteneur, std::string chemin, std::string nom) {
    return telechargerPatron(conteneur, std::move(chemin), std::move(nom), "application/pdf");
}
