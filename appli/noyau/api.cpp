#include "noyau/api.h"

#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/textes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <botan/pk_keys.h>
#include <botan/pkix_types.h>
#include <botan/x509cert.h>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifndef BRASTO_URL_SERVEUR
#error "BRASTO_URL_SERVEUR is set by the build"
#endif

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

const char* const kVersionAppli = "1.0.0";
const char* const kEchecFichier = "Le fichier n’a pas pu être envoyé.";
const char* const kEchecTelechargement = "Le fichier n’a pas pu être préparé.";

// Waits, without blocking the event loop, until `pret` holds, the reply ends or disappears, or the
// limit passes; gives false only when the limit passed first. The coroutine is always resumed from
// the event loop, never from inside a signal of the reply (which may be in its destructor).
class AttenteReponse {
public:
    AttenteReponse(QNetworkReply* reponse, milliseconds limite, std::function<bool()> pret)
        : e(std::make_shared<Etat>()) {
        e->reponse = reponse;
        e->limite = limite;
        e->pret = std::move(pret);
    }

    bool await_ready() const { return e->termine(); }

    void await_suspend(std::coroutine_handle<> suite) {
        Etat* etat = e.get();
        etat->suite = suite;
        QTimer* minuteur = &etat->minuteur;
        const auto verifier = [etat] {
            if (etat->termine()) etat->reveiller(false);
        };
        QNetworkReply* r = etat->reponse.data();
        QObject::connect(r, &QNetworkReply::metaDataChanged, minuteur, verifier);
        QObject::connect(r, &QNetworkReply::readyRead, minuteur, verifier);
        QObject::connect(r, &QNetworkReply::encrypted, minuteur, verifier);
        QObject::connect(r, &QNetworkReply::requestSent, minuteur, verifier);
        QObject::connect(r, &QNetworkReply::finished, minuteur, [etat] { etat->reveiller(false); });
        QObject::connect(r, &QObject::destroyed, minuteur, [etat] { etat->reveiller(false); });
        QObject::connect(minuteur, &QTimer::timeout, minuteur, [etat] { etat->reveiller(true); });
        minuteur->setSingleShot(true);
        minuteur->setTimerType(Qt::PreciseTimer);
        minuteur->start(std::max(etat->limite, milliseconds(0)));
    }

    bool await_resume() const { return !e->expire; }

private:
    struct Etat {
        QPointer<QNetworkReply> reponse;
        milliseconds limite{0};
        std::function<bool()> pret;
        QTimer minuteur;
        std::coroutine_handle<> suite;
        bool fait = false;
        bool expire = false;

        bool termine() const { return !reponse || reponse->isFinished() || pret(); }
        void reveiller(bool parLimite) {
            if (fait) return;
            fait = true;
            expire = parLimite;
            minuteur.stop();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [s = suite] { s.resume(); }, Qt::QueuedConnection);
        }
    };
    std::shared_ptr<Etat> e;
};

// What one request may cost: the connection (relay box only), the head, then the body, each on
// its own, and the most bytes kept of the body; `ensemble`, when given, bounds the whole exchange
// as well.
struct Etapes {
    std::optional<milliseconds> connexion;
    milliseconds tete;
    milliseconds corps;
    std::int64_t maximum;
    std::optional<milliseconds> ensemble = std::nullopt;
};

struct Reponse {
    int statut = 0;
    QByteArray typeContenu;
    QByteArray corps;
    QByteArray cookies;    // the Set-Cookie header(s)
    QByteArray emplacement; // the Location header
    bool renvoyee = false; // see `Echange::envoisEntiers`
};

// The body is read as it arrives so that its size is capped while it downloads.
struct Echange {
    QByteArray corps;
    std::int64_t maximum = 0;
    bool connecte = false;
    bool tropGros = false;
    // How many times the whole body left: the HTTP client sends a request again, on a new
    // connection, when the one it was sent on closes before any answer, so an answer may come to a
    // second sending while the peer took the first.
    int envoisEntiers = 0;

    void lire(QNetworkReply* r) {
        if (!r->isOpen()) return;
        if (tropGros) {
            r->readAll();
            return;
        }
        corps += r->readAll();
        if (corps.size() > maximum) refuser(r);
    }
    void refuser(QNetworkReply* r) {
        tropGros = true;
        corps.clear();
        r->abort();
    }
};

// Errors that Qt derives from an HTTP status: the answer came, its status tells the rest.
bool erreurDeStatut(QNetworkReply::NetworkError e) {
    return e == QNetworkReply::NoError ||
           (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

bool teteRecue(QNetworkReply* r) {
    return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Sends one request and waits for its answer step by step. Throws ErreurApi::reseau() when no
// complete answer came. `suivre` is given the request's reply before the first wait.
QCoro::Task<Reponse> echanger(QPointer<QNetworkAccessManager> client, QNetworkRequest requete,
                              QByteArray verbe, std::optional<QByteArray> corps,
                              std::unique_ptr<QHttpMultiPart> multipart, Etapes etapes,
                              std::function<void(QNetworkReply*)> suivre) {
    if (!client) throw ErreurApi::reseau();
    QNetworkReply* brut = nullptr;
    if (multipart) {
        brut = client->post(requete, multipart.get());
        multipart.release()->setParent(brut);
    } else if (corps) {
        brut = client->sendCustomRequest(requete, verbe, *corps);
    } else {
        brut = client->sendCustomRequest(requete, verbe);
    }
    QPointer<QNetworkReply> r(brut);
    suivre(brut);
    struct Rangement {
        QPointer<QNetworkReply> r;
        ~Rangement() {
            if (!r) return;
            if (!r->isFinished()) r->abort();
            r->deleteLater();
        }
    } rangement{r};

    auto echange = std::make_shared<Echange>();
    echange->maximum = etapes.maximum;
    const auto connecte = [echange] { echange->connecte = true; };
    QObject::connect(brut, &QNetworkReply::encrypted, brut, connecte);
    QObject::connect(brut, &QNetworkReply::requestSent, brut, connecte);
    QObject::connect(brut, &QNetworkReply::metaDataChanged, brut, [echange, brut] {
        echange->connecte = true;
        const QVariant longueur = brut->header(QNetworkRequest::ContentLengthHeader);
        if (longueur.isValid() && longueur.toLongLong() > echange->maximum && !echange->tropGros)
            echange->refuser(brut);
    });
    QObject::connect(brut, &QNetworkReply::readyRead, brut, [echange, brut] { echange->lire(brut); });
    QObject::connect(brut, &QNetworkReply::uploadProgress, brut, [echange](qint64 envoyes, qint64 total) {
        if (envoyes > 0 && envoyes == total) ++echange->envoisEntiers;
    });

    QElapsedTimer chrono;
    chrono.start();
    if (etapes.connexion) {
        AttenteReponse connexion(brut, std::min(*etapes.connexion, etapes.tete),
                                 [echange, r] { return echange->connecte || teteRecue(r); });
        const bool a = co_await connexion;
        if (!a || !r) throw ErreurApi::reseau();
    }
    const auto dansLEnsemble = [&etapes, &chrono](milliseconds limite) {
        return etapes.ensemble ? std::min(limite, *etapes.ensemble - milliseconds(chrono.elapsed())) : limite;
    };
    const milliseconds resteTete = dansLEnsemble(etapes.tete - milliseconds(chrono.elapsed()));
    AttenteReponse attenteTete(brut, resteTete, [r] { return teteRecue(r); });
    const bool tete = co_await attenteTete;
    if (!tete || !r) throw ErreurApi::reseau();
    AttenteReponse attenteCorps(brut, dansLEnsemble(etapes.corps), [] { return false; });
    const bool fini = co_await attenteCorps;
    if (!fini || !r) throw ErreurApi::reseau();

    echange->lire(r);
    if (echange->tropGros || !erreurDeStatut(r->error()) || !teteRecue(r)) throw ErreurApi::reseau();
    Reponse reponse;
    reponse.statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reponse.typeContenu = r->rawHeader("Content-Type");
    reponse.cookies = r->rawHeader("Set-Cookie");
    reponse.emplacement = r->rawHeader("Location");
    reponse.corps = std::move(echange->corps);
    reponse.renvoyee = echange->envoisEntiers > 1;
    co_return reponse;
}

// Whether a request's reply failed because no connection could be made to its host.
bool sansConnexion(QNetworkReply::NetworkError e) {
    return e == QNetworkReply::ConnectionRefusedError || e == QNetworkReply::HostNotFoundError ||
           e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::TemporaryNetworkFailureError ||
           e == QNetworkReply::NetworkSessionFailedError;
}

// Whether a plain TCP connection to the URL's host and port is refused, or its host or network
// unreachable, at once. The host must be an IP address written out (no name is looked up); the
// probe never waits and sends no byte: the socket is closed whatever happened. False in every
// other case (connected, still under way, a name, any other error). Windows has no probe: its
// requests always go through the HTTP client.
bool refusAussitot(const QUrl& url) {
#ifdef _WIN32
    Q_UNUSED(url);
    return false;
#else
    const QByteArray hote = url.host().toLatin1();
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    if (port <= 0 || port > 65535) return false;
    sockaddr_storage adresse{};
    socklen_t taille = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&adresse);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&adresse);
    if (inet_pton(AF_INET, hote.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        taille = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, hote.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        taille = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    const int s = ::socket(adresse.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    int erreur = 0;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&adresse), taille) != 0) erreur = errno;
    if (erreur == EINPROGRESS) {
        // On the local host the refusal is often known by now, though the call could not say it.
        pollfd attente{s, POLLOUT, 0};
        if (::poll(&attente, 1, 0) == 1) {
            socklen_t longueur = sizeof(erreur);
            if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &erreur, &longueur) != 0) erreur = 0;
        }
    }
    ::close(s);
    return erreur == ECONNREFUSED || erreur == ENETUNREACH || erreur == EHOSTUNREACH;
#endif
}

// Whether the client connects straight to the URL's host, with no proxy between.
bool connexionDirecte(const QNetworkAccessManager& client, const QUrl& url) {
    if (client.proxyFactory()) return false;
    const QNetworkProxy::ProxyType type = client.proxy().type();
    if (type == QNetworkProxy::NoProxy) return true;
    if (type != QNetworkProxy::DefaultProxy) return false;
    const QList<QNetworkProxy> mandataires = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return mandataires.isEmpty() || mandataires.constFirst().type() == QNetworkProxy::NoProxy;
}

// Resumes the awaiting coroutine at the next turn of the event loop, as a reply's end would.
struct TourSuivant {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> suite) const {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [suite] { suite.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

Json decoder(const QByteArray& octets) {
    Json valeur = decoderJson(std::string_view(octets.constData(), static_cast<std::size_t>(octets.size())));
    if (valeur.is_discarded()) return nullptr;
    return valeur;
}

std::string texteOu(const Json& objet, const char* cle, std::string defaut) {
    const auto it = objet.find(cle);
    if (it != objet.end() && it->is_string()) return it->get<std::string>();
    return defaut;
}

[[noreturn]] void leverErreur(int statut, const Json& valeur, const std::string& echec, bool avecDetails) {
    const Json objet = valeur.is_object() ? valeur : Json::object();
    Json details = Json::object();
    if (avecDetails) {
        const auto it = objet.find("details");
        if (it != objet.end() && it->is_object()) details = *it;
    }
    throw ErreurApi(statut, texteOu(objet, "code", "erreur"), texteOu(objet, "message", echec),
                    std::move(details));
}

// The value of a JSON call's answer, or its ErreurApi.
Json interpreterJson(const Reponse& reponse) {
    Json valeur;
    if (reponse.statut != 204 && !reponse.corps.isEmpty() &&
        reponse.typeContenu.toLower().contains("application/json"))
        valeur = decoder(reponse.corps);
    if (reponse.statut < 400) return valeur;
    try {
        leverErreur(reponse.statut, valeur, textes::erreurInconnue, true);
    } catch (ErreurApi& e) {
        if (reponse.renvoyee) e.details["apres_renvoi"] = true;
        throw;
    }
}

std::string sansBarreFinale(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// Whether a segment of the path is "." or "..", written plainly or percent-encoded.
bool segmentPoint(const QUrl& url) {
    const QByteArray chemin = url.path(QUrl::FullyEncoded).toUtf8();
    for (const QByteArray& segment : chemin.split('/')) {
        const QByteArray decode = QByteArray::fromPercentEncoding(segment);
        if (decode == "." || decode == "..") return true;
    }
    return false;
}

// base + "/v1" + chemin. The path is text appended to the base, never a URL of its own: whatever
// it holds, the request stays on the base's scheme, host and port, below its "/v1", and a path
// with a "." or ".." segment is refused rather than resolved.
QUrl urlApi(const std::string& base, const std::string& chemin) {
    const std::string racine = sansBarreFinale(base);
    const QUrl origine(QString::fromStdString(racine));
    const QUrl url(QString::fromStdString(racine + "/v1" + chemin));
    const QString prefixe = origine.path() + QStringLiteral("/v1/");
    if (!origine.isValid() || !url.isValid() || url.scheme() != origine.scheme() ||
        url.host() != origine.host() || url.port() != origine.port() ||
        url.userInfo() != origine.userInfo() ||
        !url.adjusted(QUrl::NormalizePathSegments).path().startsWith(prefixe) || segmentPoint(url))
        throw std::invalid_argument("Chemin d’API invalide.");
    return url;
}

// Multipart names are quoted: a quote or a line break in them could forge headers of the part.
QByteArray nomMultipart(const std::string& nom) {
    QByteArray sortie;
    for (const char c : nom) {
        if (c == '"')
            sortie += "%22";
        else if (c == '\r')
            sortie += "%0D";
        else if (c == '\n')
            sortie += "%0A";
        else
            sortie += c;
    }
    return sortie;
}

bool aEmpreinte(const QSslCertificate& certificat, const std::string& empreinte) {
    return !certificat.isNull() && empreinteCertificat(certificat.toDer()) == empreinte;
}

std::string avecBarre(std::string chemin) {
    if (chemin.empty() || chemin.front() != '/') chemin.insert(chemin.begin(), '/');
    return chemin;
}

bool erreurDeDates(const QSslError& e) {
    return e.error() == QSslError::CertificateNotYetValid || e.error() == QSslError::CertificateExpired;
}

// No trusted authority found above the certificate: what an authority out of its dates leaves, as
// the TLS library leaves an expired one out of those it is given to trust.
bool erreurDEmetteur(const QSslError& e) {
    return e.error() == QSslError::UnableToGetLocalIssuerCertificate ||
           e.error() == QSslError::UnableToGetIssuerCertificate ||
           e.error() == QSslError::UnableToVerifyFirstCertificate;
}

bool horsDeSesDates(const QSslCertificate& certificat, const QDateTime& instant) {
    return instant < certificat.effectiveDate() || instant > certificat.expiryDate();
}

Botan::X509_Certificate versBotan(const QSslCertificate& certificat) {
    const QByteArray der = certificat.toDer();
    return Botan::X509_Certificate(reinterpret_cast<const uint8_t*>(der.constData()), size_t(der.size()));
}

// Whether `autorite` signed `certificat`.
bool signePar(const QSslCertificate& certificat, const QSslCertificate& autorite) {
    if (certificat.isNull() || autorite.isNull()) return false;
    try {
        const Botan::X509_Certificate signe = versBotan(certificat);
        const Botan::X509_Certificate emetteur = versBotan(autorite);
        return signe.issuer_dn() == emetteur.subject_dn() &&
               signe.check_signature(*emetteur.load_subject_public_key());
    } catch (const std::exception&) {
        return false;
    }
}

// The certificates that TLS errors refuse for their dates alone (not valid yet, or expired): what a
// device whose date is wrong sees of a sound chain. A date error may name no certificate: the TLS
// library names only those the peer sent, so an authority out of its dates, which comes from the
// trusted ones, is then found among `racines` (asked for only when needed) as the one, out of its
// dates, that signed a certificate of `chaine` (what the peer sent) or of the errors. A missing
// issuer counts likewise when one of `racines` out of its dates signed the certificate: the TLS
// library leaves an expired authority out of those it trusts. Empty for no error, or when any other
// error comes with them: the chain is then refused for something else than the clock (another
// host, an authority not trusted).
QList<QSslCertificate> refusesPourLeursDates(const QList<QSslError>& erreurs, const QList<QSslCertificate>& chaine,
                                            const std::function<QList<QSslCertificate>()>& racines) {
    QList<QSslCertificate> refuses;
    std::optional<QList<QSslCertificate>> confiance;
    // The TLS library's own time, which refused them.
    const QDateTime maintenant = QDateTime::currentDateTimeUtc();
    // The trusted authority out of its dates that signed one of `signes`, if any.
    const auto autoriteHorsDates = [&](const QList<QSslCertificate>& signes) -> std::optional<QSslCertificate> {
        if (!confiance) confiance = racines();
        for (const QSslCertificate& r : *confiance) {
            if (!horsDeSesDates(r, maintenant)) continue;
            for (const QSslCertificate& c : signes)
                if (!c.isNull() && c != r && signePar(c, r)) return r;
        }
        return std::nullopt;
    };
    for (const QSslError& e : erreurs) {
        std::optional<QSslCertificate> refuse;
        if (erreurDeDates(e)) {
            if (!e.certificate().isNull()) {
                refuse = e.certificate();
            } else {
                QList<QSslCertificate> signes = chaine;
                for (const QSslError& autre : erreurs)
                    if (!autre.certificate().isNull()) signes.append(autre.certificate());
                refuse = autoriteHorsDates(signes);
            }
        } else if (erreurDEmetteur(e) && !e.certificate().isNull()) {
            refuse = autoriteHorsDates({e.certificate()});
        }
        if (!refuse) return {};
        refuses.append(*refuse);
    }
    return refuses;
}

} // namespace

std::string empreinteCertificat(const QByteArray& der) {
    return QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper().toStdString();
}

std::string urlServeurParDefaut() {
    return BRASTO_URL_SERVEUR;
}

QList<QSslCertificate> racinesParDefaut() {
    const QString fichier = QStringLiteral(BRASTO_AUTORITE);
    if (fichier.isEmpty()) return {};
    return QSslCertificate::fromPath(fichier, QSsl::Pem);
}

struct Api::Prive {
    QPointer<QNetworkAccessManager> client;
    // Whether `client` is this Api's own, to delete when it is replaced; a given one stays its
    // owner's.
    bool clientPropre = false;
    // The relay box's own client, pinned to its fingerprint; replaced with the box.
    QNetworkAccessManager* relais = nullptr;
    // Trust for server requests when roots of its own were given.
    std::optional<QSslConfiguration> tls;
    // The replies of the requests this client sent that may still be under way.
    std::vector<QPointer<QNetworkReply>> enCours;
    // Set when a request to the base could not connect, cleared when one gets an answer.
    bool baseInjoignable = false;
    // Requests refused by that connect whose failure is not delivered yet.
    int refusEnAttente = 0;
    // The dates (ms since the epoch) of the certificates the server's chain was last refused for:
    // the clock is wrong while it is outside one of them.
    std::vector<std::pair<int64_t, int64_t>> datesRefusees;

    std::function<void(QNetworkReply*)> suivi() {
        return [this](QNetworkReply* reponse) {
            std::erase_if(enCours, [](const QPointer<QNetworkReply>& r) { return !r || r->isFinished(); });
            enCours.emplace_back(reponse);
        };
    }

    // One request to the server's base. While the base is known unreachable, and the client
    // reaches it directly (no proxy), a plain connect comes first (`refusAussitot`): when it is
    // refused at once, the request fails as the HTTP client's own attempt would, with the same
    // error at the next turn of the event loop, without the cost of the client's attempt.
    // Otherwise it goes through the client, as always.
    static QCoro::Task<Reponse> versLaBase(QPointer<Api> api, QNetworkRequest requete, QByteArray verbe,
                                           std::optional<QByteArray> corps,
                                           std::unique_ptr<QHttpMultiPart> multipart, Etapes etapes) {
        if (!api) throw ErreurApi::reseau();
        api->revoirHorloge();
        if (api->d->baseInjoignable && api->d->client && connexionDirecte(*api->d->client, requete.url()) &&
            refusAussitot(requete.url())) {
            // Under way until then, as a reply would be: whoever waits for none is left waits for it.
            ++api->d->refusEnAttente;
            co_await TourSuivant{};
            if (api) --api->d->refusEnAttente;
            throw ErreurApi::injoignable();
        }
        QPointer<QNetworkReply> reponse;
        // Bytes of the request left on a connection: the HTTP client may have lost that connection
        // and been refused a new one to try again, but the server may have what it sent.
        auto parti = std::make_shared<bool>(false);
        // The server's certificate refused: nothing went on that connection; for its dates alone, the
        // clock is at fault.
        auto refus = std::make_shared<std::pair<QList<QSslError>, QList<QSslCertificate>>>();
        std::function<void(QNetworkReply*)> suivre = [suivi = api->d->suivi(), &reponse, parti,
                                                      refus](QNetworkReply* r) {
            suivi(r);
            reponse = r;
            QObject::connect(r, &QNetworkReply::encrypted, r, [parti] { *parti = true; });
            QObject::connect(r, &QNetworkReply::sslErrors, r, [refus, r](const QList<QSslError>& erreurs) {
                *refus = {erreurs, r->sslConfiguration().peerCertificateChain()};
            });
            QObject::connect(r, &QNetworkReply::uploadProgress, r, [parti](qint64 envoyes, qint64) {
                if (envoyes > 0) *parti = true;
            });
        };
        Reponse valeur;
        try {
            valeur = co_await echanger(api->d->client, std::move(requete), std::move(verbe), std::move(corps),
                                       std::move(multipart), etapes, suivre);
        } catch (const ErreurApi& e) {
            if (api && !refus->first.isEmpty()) {
                const bool dates = api->noterDates(refus->first, refus->second);
                // TLS set up while the clock was wrong keeps refusing once it is right (an expired
                // authority is left out of those it trusts), and a refusal that reaches here after
                // the clock was set right no longer reads as one for dates: after any refusal of
                // the chain, the next try sets TLS up afresh.
                api->d->renouvelerClient(*api);
                // Refused on the HTTP client's own second sending, the first may have reached the
                // server: not a request of which nothing went.
                if (dates) throw ErreurApi::horloge(!*parti);
            }
            if (api && reponse && sansConnexion(reponse->error())) {
                api->d->baseInjoignable = true;
                const QNetworkReply::NetworkError erreur = reponse->error();
                if (e.statut == 0 && !*parti &&
                    (erreur == QNetworkReply::ConnectionRefusedError || erreur == QNetworkReply::HostNotFoundError))
                    throw ErreurApi::injoignable();
            }
            throw;
        }
        if (api) {
            api->d->baseInjoignable = false;
            api->poserHorlogeFausse(false);
        }
        co_return valeur;
    }

    // A call's request to the server's base, the online flag following what came of it.
    // `parLeBoitier`: the relay box was tried first and may have taken the request.
    static QCoro::Task<Reponse> auServeur(QPointer<Api> api, QNetworkRequest requete, QByteArray verbe,
                                          std::optional<QByteArray> corps, Etapes etapes, bool parLeBoitier) {
        Reponse reponse;
        try {
            reponse = co_await versLaBase(api, std::move(requete), std::move(verbe), std::move(corps),
                                          std::unique_ptr<QHttpMultiPart>(), etapes);
        } catch (const ErreurApi& e) {
            if (e.estHorloge()) {
                // The server was reached and showed its certificate: the network is up, the date is not.
                if (api) api->poserEnLigne(true);
                if (parLeBoitier) throw ErreurApi::horloge(false);
                throw;
            }
            if (api) api->poserEnLigne(false);
            // While the clock is known wrong, no answer is the clock's doing as far as the staff can
            // act: every call says so, as the banner does.
            if (api && e.statut == 0 && api->m_horlogeFausse)
                throw ErreurApi::horloge(!parLeBoitier && e.estInjoignable());
            if (parLeBoitier && e.estInjoignable()) throw ErreurApi::reseau();
            throw;
        }
        if (api) api->poserEnLigne(true);
        co_return reponse;
    }

    // The next server request sets up its connection and TLS afresh, on a client of this Api's
    // own (with the proxy of the one before); the one before goes once its requests under way end,
    // unless it was given. (Dropping a client's cached connections would stop its network thread,
    // and the requests under way with it.)
    void renouvelerClient(Api& api) {
        if (!client) return;
        QNetworkAccessManager* ancien = client;
        client = new QNetworkAccessManager(&api);
        client->setProxy(ancien->proxy());
        if (clientPropre) retirer(ancien);
        clientPropre = true;
    }

    // Deletes a client once no reply of its is left (each is deleted once its request is done).
    static void retirer(QNetworkAccessManager* ancien) {
        const QList<QNetworkReply*> restantes = ancien->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        if (restantes.isEmpty()) {
            ancien->deleteLater();
            return;
        }
        for (QNetworkReply* r : restantes)
            QObject::connect(r, &QObject::destroyed, ancien, [ancien] {
                if (ancien->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly).isEmpty()) ancien->deleteLater();
            });
    }

    // `jetons`: whether the tokens go with it (a sign-in sends none).
    QNetworkRequest requete(const Api& api, const QUrl& url, const char* accepte, bool avecCorps,
                            bool serveur, bool jetons = true) const {
        QNetworkRequest r(url);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        r.setRawHeader("Accept", accepte);
        if (avecCorps) r.setRawHeader("Content-Type", "application/json");
        if (jetons && api.m_jetonAppareil)
            r.setRawHeader("Authorization", QByteArray("Bearer ") + api.m_jetonAppareil->c_str());
        if (jetons && api.m_jetonMembre)
            r.setRawHeader("X-Jeton-Membre", QByteArray::fromStdString(*api.m_jetonMembre));
        r.setRawHeader("X-BX-Appli", kVersionAppli);
        // Tokens only: no cookie is sent or kept, whichever client carries the request (a given one,
        // which may keep none, is replaced by one of this Api's own after a refused chain).
        r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (!serveur)
            r.setSslConfiguration(api.configurationBoitier());
        else if (tls)
            r.setSslConfiguration(*tls);
        return r;
    }
};

Api::Api(std::string urlBase, QNetworkAccessManager* client, QList<QSslCertificate> racines, QObject* parent)
    : QObject(parent), m_urlBase(std::move(urlBase)), d(std::make_unique<Prive>()) {
    d->client = client ? client : new QNetworkAccessManager(this);
    d->clientPropre = !client;
    if (!racines.isEmpty()) {
        // Only these: the system's 140-odd roots would be copied into every new TLS connection.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(racines);
        d->tls = tls;
    }
}

// Requests still under way end now, before the clients go: their waits resume with a network
// failure at the next turn of the event loop, and no connection is left working in a network
// thread of a client that is gone.
Api::~Api() {
    for (const QPointer<QNetworkReply>& reponse : std::exchange(d->enCours, {}))
        if (reponse && !reponse->isFinished()) reponse->abort();
}

int Api::requetesEnCours() const {
    return d->refusEnAttente +
           static_cast<int>(std::count_if(d->enCours.begin(), d->enCours.end(),
                                          [](const QPointer<QNetworkReply>& r) { return r && !r->isFinished(); }));
}

void Api::poserEnLigne(bool valeur) {
    if (valeur == m_enLigne) return;
    m_enLigne = valeur;
    emit enLigneChange(valeur);
}

void Api::poserHorlogeFausse(bool valeur) {
    if (!valeur) d->datesRefusees.clear();
    if (valeur == m_horlogeFausse) return;
    m_horlogeFausse = valeur;
    emit horlogeFausseChange(valeur);
}

bool Api::noterDates(const QList<QSslError>& erreurs, const QList<QSslCertificate>& chaine) {
    const QList<QSslCertificate> refuses =
        refusesPourLeursDates(erreurs, chaine, [this] { return configurationTls().caCertificates(); });
    if (refuses.isEmpty()) return false;
    d->datesRefusees.clear();
    for (const QSslCertificate& c : refuses)
        d->datesRefusees.emplace_back(c.effectiveDate().toMSecsSinceEpoch(), c.expiryDate().toMSecsSinceEpoch());
    poserHorlogeFausse(true);
    return true;
}

void Api::revoirHorloge() {
    if (!m_horlogeFausse) return;
    const int64_t maintenant =
        std::chrono::duration_cast<milliseconds>(format::horloge().time_since_epoch()).count();
    for (const auto& [debut, fin] : d->datesRefusees)
        if (maintenant < debut || maintenant > fin) return;
    poserHorlogeFausse(false);
}

void Api::noterRefusTls(const QList<QSslError>& erreurs, const QList<QSslCertificate>& chaine) {
    noterDates(erreurs, chaine);
}

void Api::noterServeurJoint() {
    poserHorlogeFausse(false);
}

void Api::poserBoitier(std::optional<Boitier> boitier) {
    if (boitier && QUrl(QString::fromStdString(boitier->adresse)).scheme() != QLatin1String("https"))
        boitier.reset();
    if (boitier == m_boitier) return;
    if (d->relais) {
        // Calls under way on the old box end now (and go on to the server).
        for (QNetworkReply* reponse : d->relais->findChildren<QNetworkReply*>())
            reponse->abort();
        d->relais->deleteLater();
        d->relais = nullptr;
    }
    m_boitier = std::move(boitier);
    if (!m_boitier) return;
    d->relais = new QNetworkAccessManager(this);
    // The box is trusted by its fingerprint alone. Its requests trust no authority, so every
    // handshake raises errors and reaches this check; a certificate with another fingerprint is
    // refused, whoever signed it.
    connect(d->relais, &QNetworkAccessManager::sslErrors, d->relais,
            [empreinte = m_boitier->empreinte](QNetworkReply* reponse, const QList<QSslError>& erreurs) {
                if (aEmpreinte(reponse->sslConfiguration().peerCertificate(), empreinte))
                    reponse->ignoreSslErrors(erreurs);
            });
    // And again once the connection is encrypted, before a byte of the request is sent: nothing
    // but the box's own certificate gets through, even if some authority validated another one.
    connect(d->relais, &QNetworkAccessManager::encrypted, d->relais,
            [empreinte = m_boitier->empreinte](QNetworkReply* reponse) {
                if (!aEmpreinte(reponse->sslConfiguration().peerCertificate(), empreinte)) reponse->abort();
            });
}

bool Api::certificatDuBoitier(const QSslCertificate& certificat) const {
    return m_boitier && aEmpreinte(certificat, m_boitier->empreinte);
}

QSslConfiguration Api::configurationBoitier() const {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({});
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, true);
    tls.setSslOption(QSsl::SslOptionDisableSessionSharing, true);
    tls.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    tls.setSessionTicket({});
    return tls;
}

QSslConfiguration Api::configurationTls() const {
    return d->tls ? *d->tls : QSslConfiguration::defaultConfiguration();
}

QUrl Api::tempsReel() const {
    QUrl url(QString::fromStdString(m_boitier ? m_boitier->adresse : m_urlBase));
    const bool sur = url.scheme() == QLatin1String("https");
    url.setPath(QStringLiteral("/v1/temps-reel/equipe"));
    url.setScheme(sur ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

QCoro::Task<Json> Api::appeler(std::string methode, std::string chemin, std::optional<Json> corps) {
    chemin = avecBarre(std::move(chemin));
    const QByteArray verbe = QByteArray::fromStdString(methode);
    std::optional<QByteArray> octets;
    if (corps) octets = QByteArray::fromStdString(corps->dump());
    QPointer<Api> garde(this);
    revoirHorloge();
    // The relay box may have taken what it did not answer: then a server out of reach does not
    // mean that nothing went.
    const bool parLeBoitier = d->relais && m_boitier;

    if (d->relais && m_boitier) {
        const QNetworkRequest requete = d->requete(*this, urlApi(m_boitier->adresse, chemin),
                                                   "application/json", corps.has_value(), false);
        const Etapes etapes{m_limites.connexionBoitier, m_limites.boitier, m_limites.boitier,
                            m_limites.tailleJson};
        bool sansReponse = false;
        Json valeur;
        try {
            QPointer<QNetworkAccessManager> relais(d->relais);
            const Reponse reponse = co_await echanger(std::move(relais), requete, verbe, octets,
                                                      std::unique_ptr<QHttpMultiPart>(), etapes, d->suivi());
            valeur = interpreterJson(reponse);
        } catch (const ErreurApi& e) {
            if (e.statut != 0) throw;
            sansReponse = true;
        }
        if (!sansReponse) {
            if (garde) poserEnLigne(true);
            co_return valeur;
        }
        if (!garde) throw ErreurApi::reseau();
    }

    const QNetworkRequest requete =
        d->requete(*this, urlApi(m_urlBase, chemin), "application/json", corps.has_value(), true);
    const Etapes etapes{std::nullopt, m_limites.serveur, m_limites.serveur, m_limites.tailleJson};
    const Reponse reponse = co_await Prive::auServeur(garde, requete, verbe, octets, etapes, parLeBoitier);
    co_return interpreterJson(reponse);
}

QCoro::Task<Api::ReponseConnexion> Api::seConnecter(std::string chemin, Json corps) {
    const QPointer<Api> garde(this);
    const QByteArray octets = QByteArray::fromStdString(corps.dump());
    const QUrl origine = urlApi(m_urlBase, avecBarre(std::move(chemin)));
    const milliseconds limite = m_limites.serveur;
    const std::int64_t maximum = m_limites.tailleJson;
    QElapsedTimer chrono;
    chrono.start();
    // Redirects are followed here, not by the HTTP client: only those that keep the method and the
    // body (307, 308), to the server's own origin, a few at most, all within the one limit.
    QUrl url = origine;
    for (int renvois = 0;; ++renvois) {
        if (!garde) throw ErreurApi::reseau();
        QNetworkRequest requete = d->requete(*this, url, "application/json", true, true, false);
        requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const milliseconds reste = limite - milliseconds(chrono.elapsed());
        if (reste <= milliseconds(0)) throw ErreurApi::reseau();
        const Etapes etapes{.tete = reste, .corps = reste, .maximum = maximum, .ensemble = reste};
        Reponse reponse =
            co_await Prive::auServeur(garde, requete, QByteArray("POST"), octets, etapes, false);
        const QUrl suivante = url.resolved(QUrl::fromEncoded(reponse.emplacement));
        const bool renvoi = (reponse.statut == 307 || reponse.statut == 308) &&
                            !reponse.emplacement.isEmpty() && suivante.scheme() == origine.scheme() &&
                            suivante.host() == origine.host() && suivante.port(443) == origine.port(443) &&
                            renvois < 5;
        if (!renvoi)
            co_return ReponseConnexion{reponse.statut, std::move(reponse.corps), std::move(reponse.cookies)};
        url = suivante;
    }
}

QCoro::Task<Json> Api::lire(std::string chemin) {
    return appeler("GET", std::move(chemin));
}

QCoro::Task<Json> Api::ecrire(std::string chemin, std::optional<Json> corps) {
    return appeler("POST", std::move(chemin), std::move(corps));
}

QCoro::Task<Json> Api::envoyerFichier(std::string chemin, std::string champ, QByteArray octets,
                                      std::string nomFichier, std::optional<milliseconds> attente,
                                      std::optional<std::string> echec) {
    const std::string texteEchec = echec.value_or(kEchecFichier);
    const QNetworkRequest requete =
        d->requete(*this, urlApi(m_urlBase, avecBarre(std::move(chemin))), "application/json", false, true);
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart partie;
    partie.setRawHeader("Content-Disposition",
                        "form-data; name=\"" + nomMultipart(champ) + "\"; filename=\"" +
                            nomMultipart(nomFichier.empty() ? "fichier" : nomFichier) + "\"");
    partie.setRawHeader("Content-Type", "application/octet-stream");
    partie.setBody(octets);
    multipart->append(partie);
    const Etapes etapes{std::nullopt, attente.value_or(m_limites.teteEnvoi),
                        attente.value_or(m_limites.corpsEnvoi), m_limites.tailleJson};

    const QByteArray verbe("POST");
    const std::optional<QByteArray> sansCorps;
    const Reponse reponse =
        co_await Prive::versLaBase(QPointer<Api>(this), requete, verbe, sansCorps, std::move(multipart), etapes);
    const Json valeur = decoder(reponse.corps);
    if (reponse.statut < 400 && valeur.is_object()) co_return valeur;
    leverErreur(reponse.statut, valeur, texteEchec, false);
}

QCoro::Task<Json> Api::envoyerPhoto(std::string chemin, QByteArray octets, std::string nomFichier) {
    std::string champ = "photo";
    std::string nom = nomFichier.empty() ? "photo.jpg" : nomFichier;
    std::optional<milliseconds> attente;
    std::optional<std::string> echec = textes::photoNonEnvoyee;
    Json reponse = co_await envoyerFichier(std::move(chemin), std::move(champ), std::move(octets),
                                           std::move(nom), std::move(attente), std::move(echec));
    const auto url = reponse.find("url");
    if (url == reponse.end() || !url->is_string()) throw ErreurApi(200, "erreur", textes::photoNonEnvoyee);
    co_return reponse;
}

QCoro::Task<QByteArray> Api::telecharger(std::string chemin) {
    const QNetworkRequest requete =
        d->requete(*this, urlApi(m_urlBase, avecBarre(std::move(chemin))), "*/*", false, true);
    const Etapes etapes{std::nullopt, m_limites.teteTelechargement, m_limites.corpsTelechargement,
                        m_limites.tailleFichier};
    const QByteArray verbe("GET");
    const std::optional<QByteArray> sansCorps;
    Reponse reponse = co_await Prive::versLaBase(QPointer<Api>(this), requete, verbe, sansCorps,
                                                 std::unique_ptr<QHttpMultiPart>(), etapes);
    if (reponse.statut < 400) co_return std::move(reponse.corps);
    leverErreur(reponse.statut, decoder(reponse.corps), kEchecTelechargement, false);
}
