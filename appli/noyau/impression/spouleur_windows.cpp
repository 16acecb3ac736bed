#include "noyau/impression/spouleur_windows.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace impression {

namespace {

// What a worker shares with its caller: the work going in, its value or failure coming out, and
// the promise it keeps once both are set.
template <typename T> struct Travail {
    std::function<T()> corps;
    std::variant<std::monostate, T, std::exception_ptr> resultat;
    QPromise<void> fini;
};

template <typename T>
QCoro::Task<T> attendreFil(std::shared_ptr<Travail<T>> travail, QFuture<void> fin, std::shared_ptr<QThread> fil) {
    co_await fin;
    fil->wait();
    if (auto* erreur = std::get_if<2>(&travail->resultat)) std::rethrow_exception(*erreur);
    co_return std::move(std::get<1>(travail->resultat));
}

// Runs `corps` on a new thread and gives its value on the calling thread; an exception of the
// worker is thrown here. The thread ends with the call. The end is awaited through a future taken
// before the thread starts, never through the thread's "finished" signal: a worker that ends
// between a check of the thread and the connection to that signal would never be seen to end.
template <typename T> QCoro::Task<T> surUnFil(std::function<T()> corps) {
    auto travail = std::make_shared<Travail<T>>();
    travail->corps = std::move(corps);
    QFuture<void> fin = travail->fini.future();
    travail->fini.start();
    std::shared_ptr<QThread> fil(QThread::create([travail] {
        try {
            travail->resultat.template emplace<1>(travail->corps());
        } catch (...) {
            travail->resultat.template emplace<2>(std::current_exception());
        }
        travail->fini.finish();
    }));
    fil->start();
    return attendreFil(std::move(travail), std::move(fin), std::move(fil));
}

// The worker bodies are made outside any coroutine: the name and the bytes are copied into them
// here, once. Nothing comes back where there is no spooler.
QCoro::Task<std::optional<spouleur::Issue>> imprimerSurUnFil(SpouleurWindows::Source source, std::string nom,
                                                             Octets octets) {
    return surUnFil<std::optional<spouleur::Issue>>(
        [source, nom = std::move(nom), octets = std::move(octets)]() -> std::optional<spouleur::Issue> {
            const spouleur::Fonctions* f = source();
            if (!f) return std::nullopt;
            return spouleur::imprimerBrut(*f, nom, octets);
        });
}

QCoro::Task<std::optional<std::vector<std::string>>> listerSurUnFil(SpouleurWindows::Source source) {
    return surUnFil<std::optional<std::vector<std::string>>>(
        [source]() -> std::optional<std::vector<std::string>> {
            const spouleur::Fonctions* f = source();
            if (!f) return std::nullopt;
            return spouleur::imprimantesInstallees(*f);
        });
}

} // namespace

const char* const SpouleurWindows::messageSansSpouleur =
    "Les imprimantes installées dans Windows ne sont accessibles que depuis un PC Windows.";

QCoro::Task<> SpouleurWindows::envoyer(Imprimante imprimante, Octets octets) {
    const auto issue = co_await imprimerSurUnFil(m_source, imprimante.adresse, std::move(octets));
    if (!issue) throw ErreurImpression(messageSansSpouleur);
    switch (*issue) {
    case spouleur::Issue::imprime:
        co_return;
    case spouleur::Issue::introuvable:
        throw ErreurImpression("« " + imprimante.nom + " » n’est plus installée dans Windows.");
    case spouleur::Issue::refus:
        break;
    }
    throw ErreurImpression("Windows refuse d’imprimer sur « " + imprimante.nom +
                           " ». Est-elle allumée et branchée ?");
}

QCoro::Task<std::vector<AppareilImprimante>> SpouleurWindows::chercher(Liaison) {
    const auto noms = co_await listerSurUnFil(m_source);
    if (!noms) throw ErreurImpression(messageSansSpouleur);
    std::vector<AppareilImprimante> trouvees;
    trouvees.reserve(noms->size());
    for (const auto& nom : *noms)
        trouvees.push_back({nom, nom});
    co_return trouvees;
}

} // namespace impression
