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
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace {

// The folder of this process's shared files under `temporaire`: made at the first share with a name
// nobody can guess, readable by this user only (0700 where the system has modes), and made again
// when it went. Empty when it cannot be made.
QString dossierPartages(const QString& temporaire) {
    static std::map<QString, QString> faits; // by temporary folder; the UI thread only
    QString& fait = faits[QDir(temporaire).absolutePath()];
    const QFileInfo info(fait);
    if (!fait.isEmpty() && info.isDir() && !info.isSymLink()) return fait;
    QTemporaryDir nouveau(QDir(temporaire).filePath(QStringLiteral("partages-XXXXXX")));
    if (!nouveau.isValid()) return fait = QString();
    nouveau.setAutoRemove(false); // the share sheet reads its files after this returns
    return fait = nouveau.path();
}

QCoro::Task<> partager(std::shared_ptr<const moteur::ServicesPlateforme> services, QByteArray octets, std::string nom,
                       std::string typeMime) {
    QString dossier;
    try {
        if (services->dossiers) dossier = services->dossiers->temporaire();
    } catch (const std::exception&) {
        throw ErreurFichier(); // a folder that cannot be made is a file that cannot be written
    }
    if (dossier.isEmpty() || !QDir().mkpath(dossier)) throw ErreurFichier();
    const QString prive = dossierPartages(dossier);
    if (prive.isEmpty()) throw ErreurFichier();
    const QString chemin = QDir(prive).filePath(QString::fromStdString(nomFichierPropre(nom)));
    // A file of the same name (an earlier share) is replaced by a new one, created here and never
    // opened through whatever stands at that path.
    if (QFileInfo(chemin).isSymLink() || QFileInfo::exists(chemin)) QFile::remove(chemin);
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        fichier.write(octets) != octets.size() || !fichier.flush())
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

namespace {

// Names Windows keeps for its devices, whatever the extension after them.
bool nomDePeripherique(QStringView nom) {
    QStringView radical = nom.left(nom.indexOf(u'.') < 0 ? nom.size() : nom.indexOf(u'.')).trimmed();
    for (const char* reserve : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (radical.compare(QLatin1String(reserve), Qt::CaseInsensitive) == 0) return true;
    if (radical.size() != 4 || !radical[3].isDigit() || radical[3] == u'0') return false;
    const QStringView debut = radical.left(3);
    return debut.compare(u"COM", Qt::CaseInsensitive) == 0 || debut.compare(u"LPT", Qt::CaseInsensitive) == 0;
}

// The longest prefix of `texte` within `octets` UTF-8 bytes, cut between two characters.
QString tronquerUtf8(const QString& texte, qsizetype octets) {
    QString coupe;
    qsizetype total = 0;
    for (const char32_t c : texte.toUcs4()) {
        const qsizetype taille = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (total + taille > octets) break;
        total += taille;
        coupe.append(QString::fromUcs4(&c, 1));
    }
    return coupe;
}

void rognerPointsEtBlancs(QString& nom) {
    // Windows drops trailing dots and blanks; a leading dot hides the file.
    while (!nom.isEmpty() && (nom.back() == u'.' || nom.back() == u' '))
        nom.chop(1);
    while (!nom.isEmpty() && (nom.front() == u'.' || nom.front() == u' '))
        nom.remove(0, 1);
}

} // namespace

std::string nomFichierPropre(std::string_view nom) {
    QString propre;
    for (const char32_t c : QString::fromUtf8(nom.data(), static_cast<qsizetype>(nom.size())).toUcs4()) {
        // Control characters, the invisible format ones (the right-to-left override among them, which
        // shows "fdp.exe" as "exe.pdf") and line separators are dropped.
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            continue;
        default:
            break;
        }
        if (c < 0x80 && std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) continue;
        propre.append(QString::fromUcs4(&c, 1));
    }
    while (propre.contains(QStringLiteral("..")))
        propre.remove(QStringLiteral(".."));
    rognerPointsEtBlancs(propre);
    if (nomDePeripherique(propre)) propre.prepend(u'_');
    // Bounded in bytes, for every file system; a short extension is kept.
    if (propre.toUtf8().size() > kOctetsNomFichier) {
        const qsizetype point = propre.lastIndexOf(u'.');
        const QString extension = point > 0 && propre.size() - point <= 10 ? propre.mid(point) : QString();
        propre = tronquerUtf8(propre.left(propre.size() - extension.size()),
                              kOctetsNomFichier - extension.toUtf8().size());
        rognerPointsEtBlancs(propre);
        if (!propre.isEmpty()) propre += extension;
    }
    return propre.isEmpty() ? std::string("fichier") : propre.toStdString();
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
