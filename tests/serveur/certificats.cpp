#include "serveur/certificats.h"

#include <botan/auto_rng.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/pkcs10.h>
#include <botan/pkcs8.h>
#include <botan/x509_ca.h>
#include <botan/x509self.h>

#include <chrono>

namespace essai {
namespace {

QSslCertificate versQt(const Botan::X509_Certificate& certificat) {
    return QSslCertificate(QByteArray::fromStdString(certificat.PEM_encode()), QSsl::Pem);
}

QSslKey versQt(const Botan::Private_Key& cle) {
    return QSslKey(QByteArray::fromStdString(Botan::PKCS8::PEM_encode(cle)), QSsl::Ec, QSsl::Pem);
}

// Valid from `debut` to `fin` after now (both may be negative).
Botan::X509_Cert_Options options(const std::string& nom, std::chrono::hours debut = std::chrono::hours(-1),
                                 std::chrono::hours fin = std::chrono::hours(24 * 30)) {
    Botan::X509_Cert_Options o;
    o.common_name = nom;
    o.country = "BJ";
    o.organization = "Brasto essais";
    const auto maintenant = std::chrono::system_clock::now();
    o.start = Botan::X509_Time(maintenant + debut);
    o.end = Botan::X509_Time(maintenant + fin);
    return o;
}

// A leaf for 127.0.0.1 and localhost signed by the authority, valid from `debut` to `fin` after now.
CertificatServeur feuille(const Botan::X509_CA& ca, Botan::RandomNumberGenerator& alea,
                          const Botan::EC_Group& courbe, std::chrono::hours debut, std::chrono::hours fin) {
    Botan::ECDSA_PrivateKey cle(alea, courbe);
    Botan::X509_Cert_Options o = options("127.0.0.1", debut, fin);
    o.ip = "127.0.0.1";
    o.dns = "localhost";
    o.add_ex_constraint("PKIX.ServerAuth");
    const Botan::PKCS10_Request demande = Botan::X509::create_cert_req(o, cle, "SHA-256", alea);
    return {versQt(ca.sign_request(demande, alea, o.start, o.end)), versQt(cle)};
}

Certificats fabriquer() {
    Botan::AutoSeeded_RNG alea;
    const Botan::EC_Group courbe("secp256r1");

    Botan::ECDSA_PrivateKey cleAutorite(alea, courbe);
    Botan::X509_Cert_Options oAutorite = options("Autorite d'essai Brasto");
    oAutorite.CA_key();
    const Botan::X509_Certificate autorite =
        Botan::X509::create_self_signed_cert(oAutorite, cleAutorite, "SHA-256", alea);

    const Botan::X509_CA ca(autorite, cleAutorite, "SHA-256", alea);
    using std::chrono::hours;

    const auto relais = [&](hours debut) {
        Botan::ECDSA_PrivateKey cle(alea, courbe);
        Botan::X509_Cert_Options o = options("boitier-relais", debut);
        o.ip = "127.0.0.1";
        return CertificatServeur{versQt(Botan::X509::create_self_signed_cert(o, cle, "SHA-256", alea)),
                                 versQt(cle)};
    };

    return Certificats{versQt(autorite),
                       feuille(ca, alea, courbe, hours(-1), hours(24 * 30)),
                       relais(hours(-1)),
                       feuille(ca, alea, courbe, hours(24), hours(24 * 30)),
                       feuille(ca, alea, courbe, hours(-24 * 30), hours(-24)),
                       relais(hours(24))};
}

} // namespace

const Certificats& certificats() {
    static const Certificats c = fabriquer();
    return c;
}

} // namespace essai
