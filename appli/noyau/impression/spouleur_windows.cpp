#include "noyau/impression/spouleur_windows.h"

#include <QThread>
#include <QCoro/QCoroThread>

#include <memory>
#include <optional>
#include <variant>

namespace impression {

namespace {

struct SansSpouleur {};

// Runs `travail` on a new thread and gives its value on the calling thread; an exception of the
// worker is thrown here. The thread ends with the call.
template <typename T, typename Travail>
QCoro::Task<T> surUnFil(Travail travail) {
    auto resultat = std::make_shared<std::variant<std::monostate, T, std::exception_ptr>>();
    std::unique_ptr<QThread> fil(QThread::create([resultat, travail = std::move(travail)]() mutable {
        try {
            resultat->template emplace<1>(travail());
        } catch (...) {
            resultat->template emplace<2>(std::current_exception());
        }
    }));
    fil->start();
    co_await qCoro(fil.get()).waitForFinished();
    fil->wait();
    if (auto* erreur = std::get_if<2>(resultat.get())) std::rethrow_exception(*erreur);
    co_return std::move(std::get<1>(*resultat));
}

} // namespace

const char* const SpouleurWindows::messageSansSpouleur =
    "Les imprimantes installées dans Windows ne sont accessibles que depuis un PC Windows.";

QCoro::Task<> SpouleurWindows::envoyer(Imprimante imprimante, Octets octets) {
    const Source source = m_source;
    const auto issue = co_await surUnFil<std::optional<spouleur::Issue>>(
        [source, nom = imprimante.adresse, octets = std::move(octets)]() -> std::optional<spouleur::Issue> {
            const spouleur::Fonctions* f = source();
            if (!f) return std::nullopt;
            return spouleur::imprimerBrut(*f, nom, octets);
        });
    if (!issue) throw ErreurImpression(messageSansSpouleur);
    switch (*issue) {
    case spouleur::Issue::imprime:
        co_return;
    case spouleur::Issue::introuvable:
        throw ErreurImpression("« " + imprimante.nom + " » n’est plus installée dans Windows.");
    case spouleur::Issue::refus:
        break;
    }
    throw ErreurImpression("Windows refuse d’imprimer sur « " + imprimante.nom + " ». Est-elle allumée et branchée ?");
}

QCoro::Task<std::vector<AppareilImprimante>> SpouleurWindows::chercher(Liaison) {
    const Source source = m_source;
    const auto noms = co_await surUnFil<std::optional<std::vector<std::string>>>(
        [source]() -> std::optional<std::vector<std::string>> {
            const spouleur::Fonctions* f = source();
            if (!f) return std::nullopt;
            return spouleur::imprimantesInstallees(*f);
        });
    if (!noms) throw ErreurImpression(messageSansSpouleur);
    std::vector<AppareilImprimante> trouvees;
    trouvees.reserve(noms->size());
    for (const auto& nom : *noms) trouvees.push_back({nom, nom});
    co_return trouvees;
}

} // namespace impression
