// The one way the device talks to the server API: JSON calls (relay box first, then the
// server), file uploads and downloads, the realtime channel's address, and the online flag.
#pragma once

#include "noyau/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QSslError;

// The relay box on the venue network: its base URL and the SHA-256 fingerprint of its certificate.
struct Boitier {
    std::string adresse;
    std::string empreinte;
    bool operator==(const Boitier&) const = default;
};

// SHA-256 of the DER bytes, 32 upper-case hexadecimal pairs joined by ":".
std::string empreinteCertificat(const QByteArray& der);

// The server API root of this build (the BRASTO_URL_SERVEUR build setting).
std::string urlServeurParDefaut();
// The extra certificate authorities this build trusts for the server: the PEM file named by the
// BRASTO_AUTORITE build setting, read again by each call of this function (demo builds); none in a
// production build or when the file cannot be read.
QList<QSslCertificate> racinesParDefaut();

class Api : public QObject {
    Q_OBJECT
public:
    // How long a call may wait, each limit applying on its own to one step, and how many bytes an
    // answer's body may hold. A peer that stops answering costs exactly these limits.
    struct Limites {
        std::chrono::milliseconds connexionBoitier{3000};
        std::chrono::milliseconds boitier{5000};    // head, then body, of a relay-box answer
        std::chrono::milliseconds serveur{12000};   // head, then body, of a server answer
        std::chrono::milliseconds teteEnvoi{12000}; // uploads, unless the caller gives its own
        std::chrono::milliseconds corpsEnvoi{60000};
        std::chrono::milliseconds teteTelechargement{12000};
        std::chrono::milliseconds corpsTelechargement{60000};
        std::int64_t tailleJson = 8 * 1024 * 1024;     // body of a JSON or upload answer
        std::int64_t tailleFichier = 64 * 1024 * 1024; // body of a download
    };

    // `urlBase`: the server API root without "/v1". `client`: replaces the default HTTP client
    // (not owned) until the server's chain is refused: the next try then sets TLS up afresh on a
    // client of the Api's own. `racines`: when given (test and demo builds only; a production build passes
    // none), the only certificate authorities trusted for the server, in place of the system's;
    // the relay box is never checked against them. They are taken once, here: by default what the
    // build's authority file holds when the client is made (which is why the demo server keeps its
    // authority from one run to the next).
    explicit Api(std::string urlBase = urlServeurParDefaut(), QNetworkAccessManager* client = nullptr,
                 QList<QSslCertificate> racines = racinesParDefaut(), QObject* parent = nullptr);
    ~Api() override;

    // One JSON call; gives the decoded answer, or a null Json for an empty or non-JSON answer.
    // `chemin` is appended to the base: it can never lead to another host. Throws ErreurApi.
    QCoro::Task<Json> appeler(std::string methode, std::string chemin,
                              std::optional<Json> corps = std::nullopt);
    QCoro::Task<Json> lire(std::string chemin);
    QCoro::Task<Json> ecrire(std::string chemin, std::optional<Json> corps = std::nullopt);

    // The answer of a sign-in, whatever its status.
    struct ReponseConnexion {
        int statut = 0;
        QByteArray corps;   // as it came
        QByteArray cookies; // its Set-Cookie header(s), where a session given as a cookie is found
    };
    // A sign-in at the server (never the relay box): posts `corps` as JSON with no token, and gives
    // the answer whatever its status (a redirect is followed only to the server's own origin, with
    // the same method and body: otherwise its own answer is given), the whole exchange within the
    // server's limit. Trust, the online and date flags, and the ErreurApi thrown when no answer came
    // are those of `appeler`.
    QCoro::Task<ReponseConnexion> seConnecter(std::string chemin, Json corps);

    // Multipart upload of one file to the server (never the relay box); gives the answer's object.
    QCoro::Task<Json> envoyerFichier(std::string chemin, std::string champ, QByteArray octets,
                                     std::string nomFichier,
                                     std::optional<std::chrono::milliseconds> attente = std::nullopt,
                                     std::optional<std::string> echec = std::nullopt);
    QCoro::Task<Json> envoyerPhoto(std::string chemin, QByteArray octets, std::string nomFichier);
    QCoro::Task<QByteArray> telecharger(std::string chemin);

    // Address of the realtime channel ("wss" for an https base, else "ws").
    QUrl tempsReel() const;
    // The TLS settings of requests to the server (the extra roots given at construction), for
    // connections that the device opens outside this client (the realtime channel).
    QSslConfiguration configurationTls() const;

    // A box whose address is not "https" counts as no box: tokens never cross the venue network
    // in clear.
    void poserBoitier(std::optional<Boitier> boitier);
    const std::optional<Boitier>& boitier() const { return m_boitier; }
    // Whether a certificate is the relay box's own (its SHA-256 fingerprint is the one given).
    bool certificatDuBoitier(const QSslCertificate& certificat) const;
    // The TLS settings of every connection to the relay box: no authority at all is trusted, so
    // that each handshake reports its certificate and is accepted only when `certificatDuBoitier`
    // holds, however the certificate was signed; no TLS session is reused.
    QSslConfiguration configurationBoitier() const;

    void poserJetonAppareil(std::optional<std::string> jeton) { m_jetonAppareil = std::move(jeton); }
    void poserJetonMembre(std::optional<std::string> jeton) { m_jetonMembre = std::move(jeton); }
    const std::optional<std::string>& jetonAppareil() const { return m_jetonAppareil; }
    const std::optional<std::string>& jetonMembre() const { return m_jetonMembre; }

    void poserLimites(const Limites& limites) { m_limites = limites; }
    const Limites& limites() const { return m_limites; }

    const std::string& urlBase() const { return m_urlBase; }
    bool enLigne() const { return m_enLigne; }
    // Whether the device's clock is wrong. Set when the server's chain is refused for the dates of
    // one of its certificates (the server's own, or the authority that signed it); it then holds
    // while the clock (`format::horloge`) is outside the dates of one of those certificates, as
    // `revoirHorloge` finds. Any answer of the server clears it. A request that fails otherwise (no
    // network, a certificate refused for another reason) says nothing of the clock, nor does the
    // relay box (trusted by its fingerprint, whatever its dates).
    bool horlogeFausse() const { return m_horlogeFausse; }
    // Clears the flag once the clock is within the dates it was set for. Every request (to the
    // relay box or the server) does it first; whoever shows the flag does it every so often too.
    void revoirHorloge();
    // What became of a connection to the server that the device opened outside this client (the
    // realtime channel): refused with these TLS errors, or opened.
    // `chaine`: the certificates the server sent, where the errors may name none.
    void noterRefusTls(const QList<QSslError>& erreurs, const QList<QSslCertificate>& chaine = {});
    void noterServeurJoint();
    // How many requests of this client are under way (a test ends only once none is).
    int requetesEnCours() const;

signals:
    // Emitted only when the online flag changes.
    void enLigneChange(bool enLigne);
    void horlogeFausseChange(bool horlogeFausse);

private:
    struct Prive;
    void poserEnLigne(bool valeur);
    void poserHorlogeFausse(bool valeur);
    // The chain `chaine` refused with `erreurs`, when it is for dates alone: the clock is wrong from now on.
    // True when it was.
    bool noterDates(const QList<QSslError>& erreurs, const QList<QSslCertificate>& chaine);

    std::string m_urlBase;
    std::optional<Boitier> m_boitier;
    std::optional<std::string> m_jetonAppareil;
    std::optional<std::string> m_jetonMembre;
    Limites m_limites;
    bool m_enLigne = true;
    bool m_horlogeFausse = false;
    std::unique_ptr<Prive> d;
};
