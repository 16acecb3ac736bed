/*
 * Builds ECDSA certificates and keys on the secp256r1 curve with Botan, then hands each one to Qt
 * as PEM text in a QSslCertificate or QSslKey. fabriquer makes three authorities: one current, one
 * expired and one no client knows. It has them sign server leaves with different validity windows,
 * and it adds self-signed relay certificates. certificats() fills a function-local optional once
 * per process and then keeps returning it. conserverCertificatsDans can fill that same optional
 * first, from a folder of five PEM files that certificatsDans either reads back or, when one is
 * missing or expires within a day, makes anew and writes. It therefore has to run before the first
 * certificats() call, because certificats() only fills the optional while it is empty.
 */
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
#include <memory>
#include <optional>
#include <utility>

namespace essai {
namespace {

// The certificate goes through its PEM text, so Qt parses its own object from the bytes.
QSslCertificate versQt(const Botan::X509_Certificate& certificat) {
    return QSslCertificate(QByteArray::fromStdString(certificat.PEM_encode()), QSsl::Pem);
}

// The key is exported as PKCS#8 PEM with no password and declared elliptic-curve, which every key
// made here is.
QSslKey versQt(const Botan::Private_Key& cle) {
    return QSslKey(QByteArray::fromStdString(Botan::PKCS8::PEM_encode(cle)), QSsl::Ec, QSsl::Pem);
}

// Valid from `debut` to `fin` after now (both may be negative).
Botan::X509_Cert_Options options(const std::string& nom, std::chrono::hours debut = std::chrono::hours(-1),
                                 std::chrono::hours fin = std::chrono::hours(24 * 30)) {
    // By default the window opens an hour back and closes 30 days ahead, so a certificate is valid
    // as soon as it is made, with an hour of margin.
    Botan::X509_Cert_Options o;
    o.common_name = nom;
    o.country = "BJ";
    o.organization = "Brasto essais";
    // Both bounds come from the same instant: debut = -24*31 h and fin = -24 h give a 30-day
    // window that closed a day ago.
    const auto maintenant = std::chrono::system_clock::now();
    o.start = Botan::X509_Time(maintenant + debut);
    o.end = Botan::X509_Time(maintenant + fin);
    return o;
}

// A leaf for 127.0.0.1 and localhost (or for `autreHote` alone) signed by the authority, valid from
// `debut` to `fin` after now.
CertificatServeur feuille(const Botan::X509_CA& ca, Botan::RandomNumberGenerator& alea,
                          const Botan::EC_Group& courbe, std::chrono::hours debut, std::chrono::hours fin,
                          const std::string& autreHote = {}) {
    // Each leaf gets its own fresh key, and the authority signs a PKCS#10 request built from it.
    Botan::ECDSA_PrivateKey cle(alea, courbe);
    Botan::X509_Cert_Options o = options(autreHote.empty() ? "127.0.0.1" : autreHote, debut, fin);
    if (autreHote.empty()) {
        o.ip = "127.0.0.1";
        o.dns = "localhost";
    } else {
        o.dns = autreHote;
    }
    // Extended key usage is limited to TLS server authentication.
    o.add_ex_constraint("PKIX.ServerAuth");
    const Botan::PKCS10_Request demande = Botan::X509::create_cert_req(o, cle, "SHA-256", alea);
    // The dates are passed to sign_request again because the issued certificate takes its validity
    // from these arguments.
    return {versQt(ca.sign_request(demande, alea, o.start, o.end)), versQt(cle)};
}

// The braced list at the end follows the field order of Certificats one by one, so reordering
// either side puts certificates in the wrong fields.
Certificats fabriquer() {
    Botan::AutoSeeded_RNG alea;
    const Botan::EC_Group courbe("secp256r1");
    using std::chrono::hours;

    // An authority valid from `debut` to `fin` after now; its key lives as long as the authority.
    struct Autorite {
        // The key and the authority are held by pointer, so their addresses stay the same when
        // Autorite is moved out of the lambda while ca goes on using *cle.
        std::unique_ptr<Botan::ECDSA_PrivateKey> cle;
        Botan::X509_Certificate certificat;
        std::unique_ptr<Botan::X509_CA> ca;
    };
    const auto autorite = [&](const std::string& nom, hours debut, hours fin) {
        Autorite a;
        a.cle = std::make_unique<Botan::ECDSA_PrivateKey>(alea, courbe);
        Botan::X509_Cert_Options o = options(nom, debut, fin);
        // CA_key() makes the self-signed certificate an authority, so the leaves it signs chain to
        // it.
        o.CA_key();
        a.certificat = Botan::X509::create_self_signed_cert(o, *a.cle, "SHA-256", alea);
        a.ca = std::make_unique<Botan::X509_CA>(a.certificat, *a.cle, "SHA-256", alea);
        return a;
    };
    // Three authorities: the one clients trust, one whose window ran from 31 days back to 1 day
    // back, and one never handed to any client.
    const Autorite essai = autorite("Autorite d'essai Brasto", hours(-1), hours(24 * 30));
    const Autorite echue = autorite("Autorite echue d'essai Brasto", hours(-24 * 31), hours(-24));
    const Autorite inconnue = autorite("Autorite inconnue", hours(-1), hours(24 * 30));

    // A relay certificate is self-signed with only an IP name, and its end keeps the default of 30
    // days ahead.
    const auto relais = [&](hours debut) {
        Botan::ECDSA_PrivateKey cle(alea, courbe);
        Botan::X509_Cert_Options o = options("boitier-relais", debut);
        o.ip = "127.0.0.1";
        return CertificatServeur{versQt(Botan::X509::create_self_signed_cert(o, cle, "SHA-256", alea)),
                                 versQt(cle)};
    };

    // In order: autorite, serveur, relais, serveurDeDemain (from +24 h), serveurEchu (-30 days to
    // -1 day), relaisDeDemain, autoriteEchue, serveurDeLAutoriteEchue, echuDUneAutoriteInconnue
    // and echuPourUnAutreHote.
    return Certificats{versQt(essai.certificat),
                       feuille(*essai.ca, alea, courbe, hours(-1), hours(24 * 30)),
                       relais(hours(-1)),
                       feuille(*essai.ca, alea, courbe, hours(24), hours(24 * 30)),
                       feuille(*essai.ca, alea, courbe, hours(-24 * 30), hours(-24)),
                       relais(hours(24)),
                       versQt(echue.certificat),
                       feuille(*echue.ca, alea, courbe, hours(-24 * 31), hours(-24)),
                       feuille(*inconnue.ca, alea, courbe, hours(-24 * 30), hours(-24)),
                       feuille(*essai.ca, alea, courbe, hours(-24 * 30), hours(-24), "autre-hote.example")};
}

// The set is created on first use and stays empty until certificats() or conserverCertificatsDans
// fills it.
std::optional<Certificats>& certificatsDuProcessus() {
    static std::optional<Certificats> c;
    return c;
}

QByteArray lireFichierCertificat(const QDir& dossier, const char* nom) {
    QFile fichier(dossier.filePath(QString::fromLatin1(nom)));
    // A missing or unreadable file gives empty bytes, which parse to a null certificate or key and
    // fail the checks in relireCertificats.
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Whole or not at all; a private key is the user's alone before a byte of it is written.
bool ecrireFichierCertificat(const QDir& dossier, const char* nom, const QByteArray& pem, bool prive) {
    QSaveFile sortie(dossier.filePath(QString::fromLatin1(nom)));
    // Keys are readable and writable by the owner only, while certificates are also readable by
    // group and others.
    const QFileDevice::Permissions droits = prive ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The checks short-circuit, so a failed open, permission change or short write never reaches
    // commit and the earlier file on disk stays as it was.
    return sortie.open(QIODevice::WriteOnly) && sortie.setPermissions(droits) && sortie.write(pem) == pem.size() &&
           sortie.commit();
}

// A certificate that the clients will still accept tomorrow.
bool certificatValable(const QSslCertificate& certificat) {
    // A certificate that expires in 23 hours fails this check, so a fresh set is made before
    // clients could see it expire.
    const QDateTime maintenant = QDateTime::currentDateTimeUtc();
    return !certificat.isNull() && certificat.effectiveDate() <= maintenant &&
           certificat.expiryDate() > maintenant.addDays(1);
}

std::optional<Certificats> relireCertificats(const QDir& dossier) {
    const auto certificat = [&](const char* nom) { return QSslCertificate(lireFichierCertificat(dossier, nom), QSsl::Pem); };
    const auto cle = [&](const char* nom) { return QSslKey(lireFichierCertificat(dossier, nom), QSsl::Ec, QSsl::Pem); };
    // Only what the demo serves is kept; the certificates of a wrong clock are for the tests alone.
    Certificats c;
    // Only three certificates and two keys are read back, and every other field of the set stays
    // null.
    c.autorite = certificat("autorite.pem");
    c.serveur = {certificat("serveur.pem"), cle("serveur-cle.pem")};
    c.relais = {certificat("relais.pem"), cle("relais-cle.pem")};
    // One stale certificate is enough to make everything anew, because the authority's key is not
    // stored and no new leaf could be signed by the saved authority.
    for (const QSslCertificate* x : {&c.autorite, &c.serveur.certificat, &c.relais.certificat})
        if (!certificatValable(*x)) return std::nullopt;
    // The keys are only checked to parse; nothing checks that they match their certificates.
    if (c.serveur.cle.isNull() || c.relais.cle.isNull()) return std::nullopt;
    return c;
}

} // namespace

// The first call makes the set, and later calls return the same cached one.
const Certificats& certificats() {
    std::optional<Certificats>& c = certificatsDuProcessus();
    if (!c) c = fabriquer();
    return *c;
}

std::optional<Certificats> certificatsDans(const QString& dossier) {
    const QDir ici(dossier);
    // Reusing valid files keeps the relay's fingerprint and the trusted authority the same across
    // restarts.
    if (auto relus = relireCertificats(ici)) return relus;
    Certificats c = fabriquer();
    // Keys are written first; if a later write fails, the files already committed stay replaced
    // and nothing is returned.
    if (!ecrireFichierCertificat(ici, "serveur-cle.pem", c.serveur.cle.toPem(), true) ||
        !ecrireFichierCertificat(ici, "relais-cle.pem", c.relais.cle.toPem(), true) ||
        !ecrireFichierCertificat(ici, "serveur.pem", c.serveur.certificat.toPem(), false) ||
        !ecrireFichierCertificat(ici, "relais.pem", c.relais.certificat.toPem(), false) ||
        !ecrireFichierCertificat(ici, "autorite.pem", c.autorite.toPem(), false))
        return std::nullopt;
    return c;
}

bool conserverCertificatsDans(const QString& dossier) {
    // On success this replaces whatever certificats() had cached.
    std::optional<Certificats> c = certificatsDans(dossier);
    if (!c) return false;
    certificatsDuProcessus() = std::move(c);
    return true;
}

} // namespace essai
