/*
 * Tests TransportReseau, which sends a printer's bytes over TCP. One test uses a loopback receiver
 * to check that a large ticket arrives byte for byte. The other tests use listeners that refuse,
 * never answer, stop reading, abort mid-ticket, or use impossible addresses, and check that each
 * one ends in the same `sansReponse` message within a time bound. `essayer` times one send and
 * turns an ErreurImpression into its message. Each test passes its own {connexion, envoi,
 * fermeture} limits to the constructor, and these limits set the duration bounds it asserts.
 */
#include "noyau/impression/ticket.h"
#include "noyau/impression/transport_reseau.h"

#include "commun/attendre.h"
#include "commun/port_ferme.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace impression;
using namespace std::chrono_literals;

namespace {

// The name is always "Cuisine" because `sansReponse` quotes that name, so every failure test can
// compare the whole message.
Imprimante sur(int port, std::string adresse = "127.0.0.1") {
    Imprimante i("p");
    i.nom = "Cuisine";
    i.adresse = std::move(adresse);
    i.port = port;
    return i;
}

// Fills the buffer with i*7 truncated to a byte, so the bytes vary. For example, i = 40 gives 280,
// which is stored as 24.
Octets grand(std::size_t taille) {
    Octets o(taille);
    for (std::size_t i = 0; i < taille; ++i)
        o[i] = static_cast<std::uint8_t>(i * 7);
    return o;
}

// Runs the send and gives its failure message ("" on success) and how long it took.
std::pair<std::string, qint64> essayer(TransportReseau& transport, Imprimante imprimante, Octets octets) {
    // The clock starts before the task is awaited, so the measured time covers connecting, writing
    // and closing.
    QElapsedTimer chrono;
    chrono.start();
    try {
        // A send failure comes out of this wait as an ErreurImpression, which the catch below
        // turns into its message.
        essai::attendre(transport.envoyer(std::move(imprimante), std::move(octets)));
        return {"", chrono.elapsed()};
    } catch (const ErreurImpression& e) {
        return {e.what(), chrono.elapsed()};
    }
}

// Every failure case in this file expects exactly this text: a refused connection, a connection
// timeout, a stalled write, a reset and an unusable address.
const std::string sansReponse = "« Cuisine » ne répond pas. Est-elle allumée et sur le même réseau ?";

// A listener that keeps what each connection sent, until the connection ends.
class Recepteur {
public:
    Recepteur() {
        // No port is given, so the system picks a free one. Tests read it back through
        // `serverPort()`.
        serveur.listen(QHostAddress::LocalHost);
        QObject::connect(&serveur, &QTcpServer::newConnection, [this] {
            // The loop drains every pending connection, because one newConnection signal can stand
            // for several.
            while (auto* s = serveur.nextPendingConnection()) {
                // Bytes from all connections are appended to the same buffer in arrival order.
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { recu += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, [this, s] {
                    // The leftover bytes are read before `terminees` is counted, so once it
                    // reaches 1, `recu` holds the whole ticket.
                    recu += s->readAll();
                    ++terminees;
                    s->deleteLater();
                });
            }
        });
    }
    QTcpServer serveur;
    QByteArray recu;
    // Counts the connections the peer has closed. The first test waits on this count to know the
    // transport has finished and closed its socket.
    int terminees = 0;
};

} // namespace

TEST(TransportReseau, LesOctetsArriventTelsQuels) {
    Recepteur recepteur;
    Ticket ticket;
    // 120 double lines push the encoded ticket past 4096 bytes, as the assertion below requires
    // before sending.
    for (int i = 0; i < 120; ++i) {
        ticket.elements.push_back(LigneDouble{"2 x Poisson braisé n°" + std::to_string(i), "10\u202F000 F"});
    }
    const Octets octets = ticket.enOctets(48, false);
    ASSERT_GT(octets.size(), 4096u);
    TransportReseau transport;
    // The stored port is the one used (no printer listens on 9100 here).
    const auto [message, duree] = essayer(transport, sur(recepteur.serveur.serverPort()), octets);
    EXPECT_EQ(message, "");
    // The wait succeeds only if the transport closes its connection after writing. Without the
    // close, the disconnected handler never runs.
    ASSERT_TRUE(essai::attendreQue([&] { return recepteur.terminees == 1; }));
    EXPECT_EQ(recepteur.recu,
              QByteArray(reinterpret_cast<const char*>(octets.data()), qsizetype(octets.size())));
}

TEST(TransportReseau, ImprimanteQuiRefuse) {
    const quint16 port = essai::portFerme();
    // The limits are 10 s, but the test expects an answer under 3 s. A refused connection must
    // therefore be reported at once, not after a timeout.
    TransportReseau transport({.connexion = 10s, .envoi = 10s, .fermeture = 10s});
    const auto [message, duree] = essayer(transport, sur(port), grand(100));
    EXPECT_EQ(message, sansReponse);
    EXPECT_LT(duree, 3000);
}

TEST(TransportReseau, ImprimanteMuetteALaConnexion) {
    // A listener whose queue is full: the next connection attempt gets no answer at all.
    QTcpServer plein;
    // A backlog of 0 with accepting paused leaves no room once `occupant` has taken its place.
    plein.setListenBacklogSize(0);
    ASSERT_TRUE(plein.listen(QHostAddress::LocalHost));
    plein.pauseAccepting();
    QTcpSocket occupant;
    occupant.connectToHost(QHostAddress::LocalHost, plein.serverPort());
    ASSERT_TRUE(occupant.waitForConnected(2000));

    // Only the connection limit is short. A duration of at least 280 ms and under 4000 ms shows
    // the failure came from that 300 ms limit and not from the 5 s limits.
    TransportReseau transport({.connexion = 300ms, .envoi = 5s, .fermeture = 5s});
    const auto [message, duree] = essayer(transport, sur(plein.serverPort()), grand(100));
    EXPECT_EQ(message, sansReponse);
    EXPECT_GE(duree, 280);
    EXPECT_LT(duree, 4000);
}

TEST(TransportReseau, ImprimanteQuiNeLitPlus) {
    // Connected, but nothing is read: the flush cannot end, and the close is abandoned in turn.
    QTcpServer bloque;
    ASSERT_TRUE(bloque.listen(QHostAddress::LocalHost));
    // With accepting paused, no socket ever reads on the server side, so the 32 MiB (32 << 20 = 33
    // 554 432 bytes) cannot all be buffered and the write stalls.
    bloque.pauseAccepting();
    // The send and close limits are both 300 ms, so the failure shows up after about 300 ms and
    // well before the 5000 ms bound.
    TransportReseau transport({.connexion = 2s, .envoi = 300ms, .fermeture = 300ms});
    const auto [message, duree] = essayer(transport, sur(bloque.serverPort()), grand(32 << 20));
    EXPECT_EQ(message, sansReponse);
    EXPECT_GE(duree, 280);
    EXPECT_LT(duree, 5000);
}

TEST(TransportReseau, ImprimanteQuiCoupeEnCoursDeTicket) {
    QTcpServer coupe;
    ASSERT_TRUE(coupe.listen(QHostAddress::LocalHost));
    QObject::connect(&coupe, &QTcpServer::newConnection, [&] {
        auto* s = coupe.nextPendingConnection();
        // Passing `s` as the context ties the lambda to the socket, so the connection ends when
        // the socket is deleted. The server takes the first chunk, then resets the connection
        // while most of the 32 MiB is still unsent.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->abort();
            s->deleteLater();
        });
    });
    TransportReseau transport({.connexion = 10s, .envoi = 10s, .fermeture = 10s});
    const auto [message, duree] = essayer(transport, sur(coupe.serverPort()), grand(32 << 20));
    EXPECT_EQ(message, sansReponse);
    // The bound of 8000 ms is below the 10 s limits, so the reset must be noticed as it happens,
    // not through a timeout.
    EXPECT_LT(duree, 8000);
}

TEST(TransportReseau, AdresseOuPortImpossibles) {
    TransportReseau transport({.connexion = 500ms, .envoi = 500ms, .fermeture = 500ms});
    // The cases are port 0, port 70000 (above the 65535 TCP maximum), a name under the reserved
    // `.invalid` domain, and an empty address. All must fail with the same message.
    for (auto imprimante : {sur(0), sur(70000), sur(9100, "imprimante.invalid"), sur(9100, "")}) {
        const auto [message, duree] = essayer(transport, imprimante, grand(10));
        // The streamed address and port identify which of the four printers failed.
        EXPECT_EQ(message, sansReponse) << imprimante.adresse << ":" << imprimante.port;
        EXPECT_LT(duree, 4000);
    }
}
