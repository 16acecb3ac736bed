// Certificates made at run time for the fake venue server: a test certificate authority with a
// leaf for 127.0.0.1 and localhost, and the relay box's own self-signed certificate. Nothing is
// ever written to the repository.
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

namespace essai {

struct CertificatServeur {
    QSslCertificate certificat;
    QSslKey cle;
};

struct Certificats {
    QSslCertificate autorite;  // to trust on the client side (Api's `racines`)
    CertificatServeur serveur; // signed by `autorite`
    CertificatServeur relais;  // self-signed: only its fingerprint makes it acceptable
    // What a device whose clock is wrong sees of sound certificates: the server's, signed by
    // `autorite`, valid from tomorrow only (a clock a day behind) or expired since yesterday (a
    // clock ahead); the relay box's own, valid from tomorrow only.
    CertificatServeur serveurDeDemain;
    CertificatServeur serveurEchu;
    CertificatServeur relaisDeDemain;
};

// Made once per process.
const Certificats& certificats();

} // namespace essai
