// Certificates made at run time for the fake venue server: a test certificate authority with a
// leaf for 127.0.0.1 and localhost, and the relay box's own self-signed certificate. Nothing is
// ever written to the repository; the demo keeps its own in its folder between runs.
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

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
    // A clock a month ahead: the server's certificate and the authority that signed it both expired
    // (the client trusts that authority as well: `ServeurFactice::racines`).
    QSslCertificate autoriteEchue;
    CertificatServeur serveurDeLAutoriteEchue;
    // Refused for more than their dates whatever the clock: expired and signed by an authority the
    // client does not know (itself within its dates); expired and made for another host.
    CertificatServeur echuDUneAutoriteInconnue;
    CertificatServeur echuPourUnAutreHote;
};

// Made once per process, unless `conserverCertificatsDans` gave them first.
const Certificats& certificats();

// The certificates kept in `dossier` across runs, so that the clients of a restarted server still
// trust it and the box's fingerprint stays the one its venue names: autorite.pem, serveur.pem,
// relais.pem, and the private keys serveur-cle.pem and relais-cle.pem (readable by the user alone).
// Read back when all are there and valid for another day, otherwise made anew and written (the
// authority's own key is not kept: the three are always made together). Nothing when they cannot
// be written.
std::optional<Certificats> certificatsDans(const QString& dossier);
// Makes `certificatsDans(dossier)` those of this process: to be called before the first
// `certificats()`. False when they cannot be written.
bool conserverCertificatsDans(const QString& dossier);

} // namespace essai
