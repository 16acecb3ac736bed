/*
 * Serves HTTP/1.1 over TLS on a loopback port. EcouteHttps holds the port with a bound socket that
 * never listens, then binds a second, listening socket to the same port and hands its descriptor
 * to a QSslServer. Each accepted socket becomes a Connexion, which parses the head, waits for a
 * body of Content-Length bytes, passes the request to the owner's Traitement and writes the
 * ReponseHttp it gets back, possibly delayed, cut or never sent as its Panne says. WebSocket
 * upgrade requests go to Montee, which may take the socket away. couper() drops the server and its
 * connections but keeps the reservation, so retablir() can listen on the same port again.
 */
#include "serveur/ecoute_https.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace essai {
namespace {

// Largest head accepted, in bytes, before its blank line; lireTete peeks at most this plus the
// four bytes of "\r\n\r\n".
constexpr qsizetype kTeteMax = 64 * 1024;
// Largest Content-Length accepted; a larger one is answered 413 and the connection is closed.
constexpr qsizetype kCorpsMax = 96 * 1024 * 1024;

// Reason phrase of the status line; a status that is not listed gets the generic word "Status".
QByteArray raison(int statut) {
    switch (statut) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 423:
        return "Locked";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// A TCP socket bound to 127.0.0.1:`port` (0: a free port), and listening if `ecoute`; -1 when it
// cannot be had. SO_REUSEPORT lets the listening socket share the port with the reservation (same
// user); SO_REUSEADDR, on the listening socket only, lets it bind over the closed connections of an
// earlier listening that wait out TIME_WAIT. The reservation, without SO_REUSEADDR, keeps any other
// socket off the port (with SO_REUSEADDR or not) and out of the free ports the system hands out.
int socketSurLoopback(quint16 port, bool ecoute) {
    // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int oui = 1;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(port);
    // The options are set before bind so that bind is subject to them; if any step fails, fd is
    // closed and -1 returned.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &oui, sizeof oui) != 0 ||
        (ecoute && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui) != 0) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
        (ecoute && ::listen(fd, SOMAXCONN) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Scans in received order, so with a duplicated header the first one wins; an absent header and an
// empty one both give an empty array.
QByteArray RequeteHttp::entete(const QByteArray& nom) const {
    for (const auto& [cle, valeur] : entetes)
        if (cle.compare(nom, Qt::CaseInsensitive) == 0) return valeur;
    return {};
}

// Unlike entete(), this tells a header that is present but empty from an absent one.
bool RequeteHttp::aEntete(const QByteArray& nom) const {
    for (const auto& e : entetes)
        if (e.first.compare(nom, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// find gives npos when there is no '?', and substr(0, npos) keeps the whole path; "/a?b=1" gives
// "/a".
std::string RequeteHttp::cheminSeul() const {
    return chemin.substr(0, chemin.find('?'));
}

Json RequeteHttp::json() const {
    // Depth-limited as the application decodes: a deeper body is no JSON.
    Json valeur = decoderJson(std::string_view(corps.constData(), static_cast<size_t>(corps.size())));
    // A body that cannot be decoded comes back discarded and is turned into a null Json, so
    // callers only have to test for null.
    if (valeur.is_discarded()) return Json();
    return valeur;
}

// Keeps the JSON content type, no delays and no Panne; the body is the compact dump of valeur.
ReponseHttp ReponseHttp::json(int statut, const Json& valeur) {
    ReponseHttp r;
    r.statut = statut;
    r.corps = QByteArray::fromStdString(valeur.dump());
    return r;
}

// One client connection: requests are read one after the other (keep-alive), each answered before
// the next is read.
class EcouteHttps::Connexion : public QObject {
public:
    // The connection becomes the socket's parent, so deleting the connection also deletes its
    // socket. The final analyser() call handles bytes already buffered when the connection is
    // made.
    Connexion(EcouteHttps* ecoute, QSslSocket* socket) : QObject(ecoute), m_ecoute(ecoute), m_socket(socket) {
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, &Connexion::analyser);
        connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        // An error while the socket is still connected leaves the connection alive; it is only
        // deleted once the socket is unconnected.
        connect(socket, &QSslSocket::errorOccurred, this, [this] {
            if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState) deleteLater();
        });
        analyser();
    }

private:
    // Loops so that several requests already buffered are each handled. It stops when the head or
    // body is incomplete, while an answer is still in flight, or once the socket is gone.
    // m_teteLue keeps a parsed head across readyRead calls while its body arrives.
    void analyser() {
        while (m_socket && !m_occupee) {
            if (!m_teteLue && !lireTete()) return;
            // Example: with Content-Length 10 and 6 bytes buffered, it returns and waits for more,
            // and the head is not parsed again.
            if (m_socket->bytesAvailable() < m_longueur) return;
            m_requete.corps = m_socket->read(m_longueur);
            m_teteLue = false;
            m_occupee = true;
            // The answer may be delayed, so m_occupee stays set until fini() clears it; this keeps
            // answers in the order of their requests.
            repondre(m_ecoute->m_traitement(m_requete));
        }
    }

    // Reads the request line and headers; false while they are incomplete or when the socket
    // changed hands.
    bool lireTete() {
        // peek leaves the bytes in the socket, so an incomplete head is looked at again when more
        // arrives; the extra 4 lets a head of exactly kTeteMax bytes still show its terminator.
        const QByteArray vu = m_socket->peek(std::min<qint64>(m_socket->bytesAvailable(), kTeteMax + 4));
        const qsizetype fin = vu.indexOf("\r\n\r\n");
        if (fin < 0) {
            // More than kTeteMax bytes without a blank line: the head is too long and the
            // connection is aborted.
            if (vu.size() > kTeteMax) fermer();
            return false;
        }
        RequeteHttp requete;
        requete.ecoute = m_ecoute->m_nom;
        // Splitting on '\n' and then trimming each line also removes the '\r' of each CRLF.
        const QList<QByteArray> lignes = vu.left(fin).split('\n');
        const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
        // The request line must be exactly method, target and version separated by single spaces;
        // anything else aborts the connection.
        if (premiere.size() != 3) {
            fermer();
            return false;
        }
        requete.methode = premiere[0].toStdString();
        requete.chemin = premiere[1].toStdString();
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const QByteArray ligne = lignes[i].trimmed();
            const qsizetype deuxPoints = ligne.indexOf(':');
            // A line with no colon, or one that starts with a colon, is skipped rather than
            // refused.
            if (deuxPoints <= 0) continue;
            requete.entetes.append({ligne.left(deuxPoints).trimmed(), ligne.mid(deuxPoints + 1).trimmed()});
        }
        // The socket is detached from this connection before Montee is called, so a handler that
        // keeps it owns it and gets no signal from here; the head is still unread in the socket.
        if (requete.entete("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            QSslSocket* socket = m_socket;
            disconnect(socket, nullptr, this, nullptr);
            socket->setParent(nullptr);
            m_socket = nullptr;
            std::optional<ReponseHttp> refus = m_ecoute->m_montee(requete, socket);
            if (!refus) {
                // Montee took the socket, so this connection ends without touching it.
                deleteLater();
                return false;
            }
            // Refused: the connection stays ours and answers once.
            m_socket = socket;
            socket->setParent(this);
            connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
            // Only now is the head consumed. Any Panne is cleared so that the refusal is written,
            // and the connection then closes.
            socket->read(fin + 4);
            refus->panne = Panne::Aucune;
            m_occupee = true;
            repondre(*refus, true);
            return false;
        }
        // Consumes the head together with its four-byte terminator.
        m_socket->read(fin + 4);
        // A chunked or otherwise encoded body is not read: any Transfer-Encoding gets a 411 and a
        // close.
        if (!requete.entete("Transfer-Encoding").isEmpty()) {
            m_occupee = true;
            repondre(ReponseHttp::json(411, Json{{"code", "longueur_requise"}}), true);
            return false;
        }
        // A missing or unreadable Content-Length gives 0, meaning no body.
        m_longueur = requete.entete("Content-Length").toLongLong();
        if (m_longueur < 0 || m_longueur > kCorpsMax) {
            m_occupee = true;
            repondre(ReponseHttp::json(413, Json{{"code", "trop_gros"}}), true);
            return false;
        }
        m_requete = std::move(requete);
        m_teteLue = true;
        return true;
    }

    // Suspendre returns with m_occupee still set, so no later request on this connection is ever
    // read.
    void repondre(ReponseHttp reponse, bool puisFermer = false) {
        switch (reponse.panne) {
        case Panne::Suspendre:
            return;
        case Panne::CouperAvantTete:
            fermer();
            return;
        default:
            break;
        }
        // A body shorter than two bytes has no half to send, so it becomes 64 spaces; the cut then
        // sends 32 of them.
        if ((reponse.panne == Panne::CouperDansCorps || reponse.panne == Panne::SuspendreDansCorps) &&
            reponse.corps.size() < 2)
            reponse.corps = QByteArray(64, ' ');
        // The lambda holds its own copy of the response; plusTard only runs it if the socket still
        // exists.
        plusTard(reponse.delaiTete, [this, reponse, puisFermer] {
            QByteArray tete =
                "HTTP/1.1 " + QByteArray::number(reponse.statut) + ' ' + raison(reponse.statut) + "\r\n";
            // A 204 has no body, so it gets neither Content-Type nor Content-Length.
            if (reponse.statut != 204) {
                tete += "Content-Type: " + reponse.typeContenu + "\r\n";
                tete += "Content-Length: " + QByteArray::number(reponse.corps.size()) + "\r\n";
            }
            for (const auto& [nom, valeur] : reponse.entetes)
                tete += nom + ": " + valeur + "\r\n";
            tete += puisFermer ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
            m_socket->write(tete);
            // A 204 finishes right after its head, and delaiCorps is not applied.
            if (reponse.statut == 204) return fini(puisFermer);
            if (reponse.panne == Panne::CouperDansCorps || reponse.panne == Panne::SuspendreDansCorps) {
                m_socket->write(reponse.corps.left(reponse.corps.size() / 2));
                // SuspendreDansCorps returns without calling fini, so m_occupee stays set and
                // nothing more is read.
                if (reponse.panne == Panne::CouperDansCorps) m_socket->disconnectFromHost();
                return;
            }
            plusTard(reponse.delaiCorps, [this, reponse, puisFermer] {
                m_socket->write(reponse.corps);
                fini(puisFermer);
            });
        });
    }

    void fini(bool puisFermer) {
        if (puisFermer) {
            m_socket->disconnectFromHost();
            return;
        }
        m_occupee = false;
        // Deferred through the event loop, so the next request is parsed after this call returns
        // rather than from inside the write path.
        QTimer::singleShot(0, this, &Connexion::analyser);
    }

    // A zero or negative delay runs f at once. Otherwise the timer's context is this connection,
    // so the timer goes with it, and f is skipped if the socket was destroyed in the meantime.
    template <typename F> void plusTard(std::chrono::milliseconds delai, F f) {
        if (delai.count() <= 0) {
            f();
            return;
        }
        QTimer::singleShot(delai, this, [this, f] {
            if (m_socket) f();
        });
    }

    // abort drops any unwritten data and closes at once, unlike disconnectFromHost.
    void fermer() {
        if (m_socket) m_socket->abort();
        deleteLater();
    }

    EcouteHttps* m_ecoute;
    // QPointer becomes null when the socket is destroyed, which analyser and plusTard check.
    QPointer<QSslSocket> m_socket;
    RequeteHttp m_requete;
    // Body length announced by the current head, from 0 to kCorpsMax.
    qint64 m_longueur = 0;
    // Set between a parsed head and its complete body.
    bool m_teteLue = false;
    // Set from the moment a request is dispatched until its answer has been fully written.
    bool m_occupee = false;
};

EcouteHttps::EcouteHttps(std::string nom, CertificatServeur certificat, Traitement traitement, Montee montee,
                         QObject* parent)
    : QObject(parent), m_nom(std::move(nom)), m_certificat(std::move(certificat)),
      m_traitement(std::move(traitement)), m_montee(std::move(montee)) {}

// couper removes the server and its connections first; the reservation is closed last, so the port
// stays held until the very end.
EcouteHttps::~EcouteHttps() {
    couper();
    if (m_reserve >= 0) ::close(m_reserve);
}

// Once the port is reserved, a further call only listens again. When 0 is asked, getsockname reads
// back the port the system chose.
bool EcouteHttps::demarrer(quint16 port) {
    if (m_reserve >= 0) return retablir();
    m_reserve = socketSurLoopback(port, false);
    sockaddr_in adresse{};
    socklen_t taille = sizeof adresse;
    if (m_reserve < 0 || ::getsockname(m_reserve, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        if (m_reserve >= 0) ::close(m_reserve);
        m_reserve = -1;
        return false;
    }
    m_port = ntohs(adresse.sin_port);
    return retablir();
}

// Already listening: nothing to do. Without a reservation, meaning demarrer has not succeeded,
// there is no port to listen on.
bool EcouteHttps::retablir() {
    if (m_serveur) return true;
    if (m_reserve < 0) return false;
    // A second socket is bound to the reserved port; SO_REUSEPORT on both sockets allows it.
    const int fd = socketSurLoopback(m_port, true);
    if (fd < 0) return false;
    m_serveur = new QSslServer(this);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificat.certificat);
    tls.setPrivateKey(m_certificat.cle);
    // Clients are never asked for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_serveur->setSslConfiguration(tls);
    // A TLS handshake that takes longer than 5000 ms is dropped.
    m_serveur->setHandshakeTimeout(5000);
    connect(m_serveur, &QSslServer::pendingConnectionAvailable, this, &EcouteHttps::accueillir);
    // On failure fd is closed and the server deleted, so actif() stays false.
    if (!m_serveur->setSocketDescriptor(fd)) {
        ::close(fd);
        delete m_serveur;
        m_serveur = nullptr;
        return false;
    }
    return true;
}

// Only direct children are deleted: each Connexion deletes its socket with it, while sockets
// handed to Montee were unparented and stay open. m_reserve is left open.
void EcouteHttps::couper() {
    delete m_serveur;
    m_serveur = nullptr;
    for (Connexion* c : findChildren<Connexion*>(Qt::FindDirectChildrenOnly))
        delete c;
}

// With garderOuvertes, only handshakes after this call use the new certificate; otherwise
// everything is cut and listened to again. When not listening, the certificate is only stored for
// the next retablir.
void EcouteHttps::changerCertificat(CertificatServeur certificat, bool garderOuvertes) {
    m_certificat = std::move(certificat);
    if (!m_serveur) return;
    if (garderOuvertes) {
        QSslConfiguration tls = m_serveur->sslConfiguration();
        tls.setLocalCertificate(m_certificat.certificat);
        tls.setPrivateKey(m_certificat.cle);
        m_serveur->setSslConfiguration(tls);
        return;
    }
    couper();
    retablir();
}

bool EcouteHttps::actif() const {
    return m_serveur != nullptr;
}

// Takes every pending connection on each signal; only QSslSocket ones get a Connexion.
void EcouteHttps::accueillir() {
    while (m_serveur && m_serveur->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_serveur->nextPendingConnection());
        if (socket) new Connexion(this, socket);
    }
}

} // namespace essai
