// Cost of a printed bill on the UI thread (template, layout and ESC/POS encoding of 40 lines at 48
// columns), and of handing a 4 KiB ticket to a network printer listening on 127.0.0.1.
#include "noyau/impression/ticket_addition.h"
#include "noyau/impression/transport_reseau.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

using namespace impression;

namespace {

Json detail40Lignes() {
    Json lignes = Json::array();
    for (int i = 0; i < 40; ++i) {
        Json ligne{{"statut", "servie"},
                   {"quantite", 1 + i % 3},
                   {"nom_plat", "Poisson braisé à l’attiéké n°" + std::to_string(i)},
                   {"montant", 2500 * (1 + i % 3)}};
        if (i % 4 == 0) ligne["options"] = {"Sans piment", "Sauce à part"};
        if (i % 10 == 0) ligne["remise"] = 500;
        lignes.push_back(ligne);
    }
    // The totals are fixed, not summed from the lines, but agree among themselves: 200000 − 2000 =
    // 198000 due, minus 50000 paid leaves 148000.
    return Json{{"serveur", {{"nom_affiche", "Koffi"}}},
                {"lignes", lignes},
                {"addition",
                 {{"brut", 200000},
                  {"remises", 2000},
                  {"total_du", 198000},
                  {"total_paye", 50000},
                  {"reste_a_payer", 148000},
                  {"pourboires", 1000}}}};
}

const Json etablissement{
    {"nom", "Chez Awa"}, {"quartier", "Cadjehoun"}, {"whatsapp_patron", "+2290197123456"}};

void additionModeleEtEncodage(benchmark::State& etat) {
    const Json detail = detail40Lignes();
    for (auto _ : etat)
        benchmark::DoNotOptimize(ticketDuDetail(detail, etablissement, "Table 4").enOctets(48, false));
}
BENCHMARK(additionModeleEtEncodage);

void additionEncodageSeul(benchmark::State& etat) {
    // The ticket is built once outside the loop, so only the encoding is timed; comparing with the
    // benchmark above gives the template and layout cost.
    const Ticket ticket = ticketDuDetail(detail40Lignes(), etablissement, "Table 4");
    for (auto _ : etat)
        benchmark::DoNotOptimize(ticket.enOctets(48, false));
}
BENCHMARK(additionEncodageSeul);

// Runs the event loop until the task ends.
void attendre(QCoro::Task<> tache) {
    QEventLoop boucle;
    bool fini = false;
    auto enveloppe = [&]() -> QCoro::Task<> {
        co_await std::move(tache);
        fini = true;
        boucle.quit();
    }();
    // QEventLoop::quit called before exec has no effect, so when the task finished synchronously
    // the loop must not be entered or it would never return.
    if (!fini) boucle.exec();
}

void envoiTcp4Kio(benchmark::State& etat) {
    // The listening server stands in for the printer: it accepts each pending connection, discards
    // whatever it reads and deletes the socket once the peer disconnects.
    QTcpServer imprimante;
    imprimante.listen(QHostAddress::LocalHost);
    QObject::connect(&imprimante, &QTcpServer::newConnection, [&] {
        while (auto* s = imprimante.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    Imprimante i("banc");
    i.nom = "Cuisine";
    i.adresse = "127.0.0.1";
    // The port is read after listen, which picked any free one on the loopback address.
    i.port = imprimante.serverPort();
    const Octets octets(4096, 'x');
    TransportReseau transport;
    for (auto _ : etat)
        attendre(transport.envoyer(i, octets));
    // With 1000 iterations this reports 4096000 bytes.
    etat.SetBytesProcessed(static_cast<int64_t>(etat.iterations()) * 4096);
}
// Real time is used because the send mostly waits on sockets and the event loop, which CPU time
// would miss.
BENCHMARK(envoiTcp4Kio)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
