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

} // namespace

const Certificats& certificats() {
    static const Certificats c = fabriquer();
    return c;
}

} // namespace essai
