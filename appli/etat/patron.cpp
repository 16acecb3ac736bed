#include "etat/patron.h"

#include "etat/appli_notifier.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"

#include <QNetworkAccessManager>

const Json& PatronOuvert::etab() const {
    for (const Json& e : etablissements)
        if (e.is_object() && e.value("id", Json()) == Json(choisi)) return e;
    return etablissements.front();
}

std::string PatronOuvert::role() const {
    const Json& e = etab();
    const auto it = e.find("mon_role");
    return it != e.end() && it->is_string() ? it->get<std::string>() : "patron";
}

bool PatronOuvert::boutique() const {
    const Json& e = etab();
    const auto it = e.find("type_commerce");
    return it != e.end() && it->is_string() && it->get<std::string>() == "boutique";
}

EtatPatron PatronNotifier::construire() {
    return PatronFerme{};
}
QCoro::Task<std::optional<std::string>> PatronNotifier::connecter(std::string, std::string) {
    co_return std::nullopt;
}
QCoro::Task<> PatronNotifier::ouvrir() {
    co_return;
}
QCoro::Task<> PatronNotifier::reprendre() {
    co_return;
}
QCoro::Task<> PatronNotifier::fermer() {
    co_return;
}
QCoro::Task<> PatronNotifier::deconnecter() {
    co_return;
}
QCoro::Task<> PatronNotifier::choisirEtablissement(std::string) {
    co_return;
}
QCoro::Task<> PatronNotifier::recharger() {
    co_return;
}
QCoro::Task<> PatronNotifier::charger() {
    co_return;
}
QCoro::Task<> PatronNotifier::oublier() {
    co_return;
}
bool PatronNotifier::partage() const {
    return false;
}

const moteur::FournisseurNotifier<PatronNotifier> patronProvider;

const moteur::Fournisseur<std::shared_ptr<QNetworkAccessManager>>
    clientPatronProvider([](moteur::Ref) -> std::shared_ptr<QNetworkAccessManager> {
        if (fabriquesServices().clientPatron) return fabriquesServices().clientPatron();
        return std::make_shared<QNetworkAccessManager>();
    });

const moteur::Fournisseur<std::shared_ptr<Api>>
    apiPatronProvider([](moteur::Ref ref) -> std::shared_ptr<Api> {
        auto client = ref.lire(clientPatronProvider);
        std::shared_ptr<Api> api = fabriquesServices().apiPatron
                                       ? fabriquesServices().apiPatron(client.get())
                                       : std::make_shared<Api>(urlServeurParDefaut(), client.get());
        // The client outlives the Api that sends through it.
        return std::shared_ptr<Api>(api.get(), [api, client](Api*) mutable {
            api.reset();
            client.reset();
        });
    });

const moteur::Fournisseur<bool> appareilPartageProvider([](moteur::Ref ref) {
    return pretDe(ref.surveiller(appliProvider)) != nullptr;
});
const moteur::Fournisseur<bool> espacePatronProposeProvider([](moteur::Ref) { return true; });
const moteur::Fournisseur<bool> rubriquesAppliProvider([](moteur::Ref) { return true; });
