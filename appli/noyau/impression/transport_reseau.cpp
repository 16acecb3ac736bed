/*
 * Sends a ticket's bytes to a network printer over one TCP connection. EnvoiTcp is a state machine
 * that moves through connexion, envoi and fermeture before reaching finie. One single-shot timer
 * is restarted with each step's limit, and socket signals drive the changes between steps. Every
 * outcome passes through `finir`, which queues `termine` once. TransportReseau::envoyer starts an
 * EnvoiTcp, awaits that signal, and turns a failure into ErreurImpression carrying the printer's
 * name.
 */
#include "noyau/impression/transport_reseau.h"

#include <QByteArray>
#include <QCoro/QCoroSignal>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace impression {

namespace {

// One connection's life: connect, write and flush, then close; each step under its own limit.
class EnvoiTcp : public QObject {
    Q_OBJECT
public:
    // `finie` is terminal: every handler either checks the step or goes through `finir`, whose
    // guard makes later events do nothing.
    enum class Etape { connexion, envoi, fermeture, finie };

    EnvoiTcp(TransportReseau::Limites limites, QByteArray octets)
        : m_limites(limites), m_octets(std::move(octets)), m_socket(this), m_minuteur(this) {
        // One timer serves all three steps. Each `start` replaces the previous limit, so only the
        // current step is timed.
        m_minuteur.setSingleShot(true);
        // Connects straight to the printer's address, never through a system or application proxy.
        m_socket.setProxy(QNetworkProxy::NoProxy);
        connect(&m_minuteur, &QTimer::timeout, this, &EnvoiTcp::horsDelai);
        connect(&m_socket, &QAbstractSocket::connected, this, &EnvoiTcp::connecte);
        connect(&m_socket, &QAbstractSocket::bytesWritten, this, &EnvoiTcp::ecrit);
        connect(&m_socket, &QAbstractSocket::errorOccurred, this, &EnvoiTcp::echec);
        connect(&m_socket, &QAbstractSocket::disconnected, this, &EnvoiTcp::deconnecte);
    }

    void demarrer(const QString& adresse, int port) {
        // A port outside 1 to 65535 cannot be cast to quint16 faithfully. It fails without any
        // connection attempt, yet `termine` still arrives queued.
        if (port < 1 || port > 65535) {
            finir(false);
            return;
        }
        m_minuteur.start(m_limites.connexion);
        m_socket.connectToHost(adresse, static_cast<quint16>(port));
    }

    bool reussie() const { return m_reussie; }

signals:
    void termine();

private:
    void connecte() {
        // A connected signal that comes after a timeout or a failure is ignored.
        if (m_etape != Etape::connexion) return;
        m_etape = Etape::envoi;
        m_minuteur.start(m_limites.envoi);
        // A short or failed write (-1) ends as a failure. If the whole buffer was flushed during
        // `write`, bytesWritten may never follow, so success is settled here.
        if (m_socket.write(m_octets) != m_octets.size()) {
            fermer(false);
            return;
        }
        if (m_socket.bytesToWrite() == 0) fermer(true);
    }

    void ecrit(qint64) {
        // Success waits until every byte has left the socket's buffer, not just until the first
        // chunk is written.
        if (m_etape == Etape::envoi && m_socket.bytesToWrite() == 0) fermer(true);
    }

    void echec(QAbstractSocket::SocketError) {
        // While connecting, abort drops the attempt at once. While sending, the connection is
        // still closed politely but marked as failed.
        if (m_etape == Etape::connexion) {
            m_socket.abort();
            finir(false);
        } else if (m_etape == Etape::envoi) {
            fermer(false);
        }
        // While closing, a late error changes nothing: the bytes are out.
    }

    void deconnecte() {
        // Disconnections before the closing step are reported through `echec` instead.
        if (m_etape == Etape::fermeture) finir(m_reussie);
    }

    void horsDelai() {
        switch (m_etape) {
        case Etape::connexion:
            m_socket.abort();
            finir(false);
            break;
        case Etape::envoi:
            fermer(false);
            break;
        // A close that outlives its limit is cut, but the earlier verdict stands: a full flush
        // still counts as success.
        case Etape::fermeture:
            m_socket.abort();
            finir(m_reussie);
            break;
        case Etape::finie:
            break;
        }
    }

    void fermer(bool reussie) {
        m_etape = Etape::fermeture;
        m_reussie = reussie;
        // When nothing is pending, disconnectFromHost can reach UnconnectedState at once. In that
        // case the work finishes here, because `disconnected` may already have fired while the
        // step was being set.
        m_socket.disconnectFromHost();
        if (m_socket.state() == QAbstractSocket::UnconnectedState) {
            finir(reussie);
        } else {
            m_minuteur.start(m_limites.fermeture);
        }
    }

    void finir(bool reussie) {
        // Guards against a second ending, for example a timeout racing an error.
        if (m_etape == Etape::finie) return;
        m_etape = Etape::finie;
        m_reussie = reussie;
        m_minuteur.stop();
        // Cuts every socket signal to this object, so late errors or disconnections cannot reach
        // the handlers.
        m_socket.disconnect(this);
        // Resumes the waiting coroutine from the event loop, never from inside a socket signal.
        QMetaObject::invokeMethod(this, &EnvoiTcp::termine, Qt::QueuedConnection);
    }

    TransportReseau::Limites m_limites;
    QByteArray m_octets;
    QTcpSocket m_socket;
    QTimer m_minuteur;
    Etape m_etape = Etape::connexion;
    bool m_reussie = false;
};

// Deleter for EnvoiTcp: the object is destroyed from the event loop, not while its queued signal
// or its socket may still be dispatching.
struct SupprimerPlusTard {
    void operator()(QObject* objet) const { objet->deleteLater(); }
};

} // namespace

TransportReseau::TransportReseau() : TransportReseau(Limites{}) {}

std::string TransportReseau::messageSansReponse(const std::string& nom) {
    return "« " + nom + " » ne répond pas. Est-elle allumée et sur le même réseau ?";
}

QCoro::Task<> TransportReseau::envoyer(Imprimante imprimante, Octets octets) {
    // The ticket's bytes are copied into a QByteArray owned by the EnvoiTcp for the whole
    // connection. With the default limits of 4000 ms each, a failed send can take about 12 s:
    // connect, flush, then close.
    std::unique_ptr<EnvoiTcp, SupprimerPlusTard> envoi(
        new EnvoiTcp(m_limites, QByteArray(reinterpret_cast<const char*>(octets.data()),
                                           static_cast<qsizetype>(octets.size()))));
    // The signal is queued: it cannot fire before the wait below is in place.
    envoi->demarrer(QString::fromStdString(imprimante.adresse), imprimante.port);
    co_await qCoro(envoi.get(), &EnvoiTcp::termine);
    // For a printer named "Cuisine", the message reads "« Cuisine » ne répond pas. Est-elle
    // allumée et sur le même réseau ?".
    if (!envoi->reussie()) throw ErreurImpression(messageSansReponse(imprimante.nom));
}

} // namespace impression

#include "transport_reseau.moc"
