#include "serveur/certificats.h"

#include <botan/auto_rng.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/pkcs10.h>
#include <botan/pkcs8.h>
#include <botan/x509_ca.h>
#include <botan/x509self.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <optional>
#include <utility>

namespace essai {
namespace {

QSslCertificate versQt(const Botan::X509_Certificate& certificat) {
    return QSslCertificate(QByteArray::fromStdString(certificat.PEM_encode()), QSsl::Pem);
}

QSslKey versQt(const Botan::Private_Key& cle) {
    return QSslKey(QByteArray::fromStdString(Botan::PKCS8::PEM_encode(cle)), QSsl::Ec, QSsl::Pem);
}

Botan::X509_Cert_Options options(const std::string& nom) {
    Botan::X509_Cert_Options o;
    o.common_name = nom;
    o.country = "BJ";
    o.organization = "Brasto essais";
    const auto maintenant = std::chrono::system_clock::now();
    o.start = Botan::X509_Time(maintenant - std::chrono::hours(1));
    o.end = Botan::X509_Time(maintenant + std::chrono::hours(24 * 30));
    return o;
}

Certificats fabriquer() {
    Botan::AutoSeeded_RNG alea;
    const Botan::EC_Group courbe("secp256r1");

    Botan::ECDSA_PrivateKey cleAutorite(alea, courbe);
    Botan::X509_Cert_Options oAutorite = options("Autorite d'essai Brasto");
    oAutorite.CA_key();
    const Botan::X509_Certificate autorite =
        Botan::X509::create_self_signed_cert(oAutorite, cleAutorite, "SHA-256", alea);

    Botan::ECDSA_PrivateKey cleServeur(alea, courbe);
    Botan::X509_Cert_Options oServeur = options("127.0.0.1");
    oServeur.ip = "127.0.0.1";
    oServeur.dns = "localhost";
    oServeur.add_ex_constraint("PKIX.ServerAuth");
    const Botan::PKCS10_Request demande = Botan::X509::create_cert_req(oServeur, cleServeur, "SHA-256", alea);
    const Botan::X509_CA ca(autorite, cleAutorite, "SHA-256", alea);
    const Botan::X509_Certificate serveur = ca.sign_request(demande, alea, oServeur.start, oServeur.end);

    Botan::ECDSA_PrivateKey cleRelais(alea, courbe);
    Botan::X509_Cert_Options oRelais = options("boitier-relais");
    oRelais.ip = "127.0.0.1";
    const Botan::X509_Certificate relais =
        Botan::X509::create_self_signed_cert(oRelais, cleRelais, "SHA-256", alea);

    return Certificats{
        versQt(autorite), {versQt(serveur), versQt(cleServeur)}, {versQt(relais), versQt(cleRelais)}};
}

std::optional<Certificats>& certificatsDuProcessus() {
    static std::optional<Certificats> c;
    return c;
}

QByteArray lireFichierCertificat(const QDir& dossier, const char* nom) {
    QFile fichier(dossier.filePath(QString::fromLatin1(nom)));
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Whole or not at all; a private key is the user's alone before a byte of it is written.
bool ecrireFichierCertificat(const QDir& dossier, const char* nom, const QByteArray& pem, bool prive) {
    QSaveFile sortie(dossier.filePath(QString::fromLatin1(nom)));
    const QFileDevice::Permissions droits = prive ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther;
    return sortie.open(QIODevice::WriteOnly) && sortie.setPermissions(droits) && sortie.write(pem) == pem.size() &&
           sortie.commit();
}

// A certificate that the clients will still accept tomorrow.
bool certificatValable(const QSslCertificate& certificat) {
    const QDateTime maintenant = QDateTime::currentDateTimeUtc();
    return !certificat.isNull() && certificat.effectiveDate() <= maintenant &&
           certificat.expiryDate() > maintenant.addDays(1);
}

std::optional<Certificats> relireCertificats(const QDir& dossier) {
    const auto certificat = [&](const char* nom) { return QSslCertificate(lireFichierCertificat(dossier, nom), QSsl::Pem); };
    const auto cle = [&](const char* nom) { return QSslKey(lireFichierCertificat(dossier, nom), QSsl::Ec, QSsl::Pem); };
    Certificats c{certificat("autorite.pem"),
                  {certificat("serveur.pem"), cle("serveur-cle.pem")},
                  {certificat("relais.pem"), cle("relais-cle.pem")}};
    for (const QSslCertificate* x : {&c.autorite, &c.serveur.certificat, &c.relais.certificat})
        if (!certificatValable(*x)) return std::nullopt;
    if (c.serveur.cle.isNull() || c.relais.cle.isNull()) return std::nullopt;
    return c;
}

} // namespace

const Certificats& certificats() {
    std::optional<Certificats>& c = certificatsDuProcessus();
    if (!c) c = fabriquer();
    return *c;
}

std::optional<Certificats> certificatsDans(const QString& dossier) {
    const QDir ici(dossier);
    if (auto relus = relireCertificats(ici)) return relus;
    Certificats c = fabriquer();
    if (!ecrireFichierCertificat(ici, "serveur-cle.pem", c.serveur.cle.toPem(), true) ||
        !ecrireFichierCertificat(ici, "relais-cle.pem", c.relais.cle.toPem(), true) ||
        !ecrireFichierCertificat(ici, "serveur.pem", c.serveur.certificat.toPem(), false) ||
        !ecrireFichierCertificat(ici, "relais.pem", c.relais.certificat.toPem(), false) ||
        !ecrireFichierCertificat(ici, "autorite.pem", c.autorite.toPem(), false))
        return std::nullopt;
    return c;
}

bool conserverCertificatsDans(const QString& dossier) {
    std::optional<Certificats> c = certificatsDans(dossier);
    if (!c) return false;
    certificatsDuProcessus() = std::move(c);
    return true;
}

} // namespace essai
