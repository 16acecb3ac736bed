#include "etat/impression.h"

#include "etat/imprimantes.h"

#include "moteur/etat/conteneur.h"

using impression::Imprimante;
using impression::Usage;

QCoro::Task<std::vector<Imprimante>> Impression::pour() const {
    co_return std::vector<Imprimante>{};
}

QCoro::Task<bool> Impression::imprimer(impression::Ticket ticket, std::string succes) const {
    (void)ticket;
    (void)succes;
    co_return false;
}

QCoro::Task<std::optional<std::string>> Impression::surImprimante(Imprimante imprimante,
                                                                  impression::Ticket ticket) const {
    (void)imprimante;
    (void)ticket;
    co_return std::nullopt;
}

QCoro::Task<> Impression::ouvrirTiroir() const {
    co_return;
}

bool toucheLesEspeces(const std::string& type, const Json& donnees) {
    if (type == "caisse.ouvrir" || type == "caisse.depense") return true;
    if (type != "paiement.enregistrer" && type != "ardoise.rembourser") return false;
    if (!donnees.is_object()) return false;
    auto moyen = donnees.find("moyen");
    return moyen != donnees.end() && moyen->is_string() && moyen->get<std::string>() == "especes";
}

const moteur::Famille<Usage, bool> peutImprimerProvider([](moteur::Ref ref, Usage usage) {
    if (!ref.surveiller(impressionProposeeProvider)) return false;
    const auto* liste = ref.surveiller(imprimantesProvider).donnee();
    if (!liste) return false;
    for (const auto& imprimante : *liste)
        if (imprimante.sert(usage)) return true;
    return false;
});

std::shared_ptr<impression::TransportChercheur> TransportNotifier::construire() {
    return std::make_shared<impression::TransportParLiaison>();
}

const moteur::Fournisseur<ChercheImprimantes> chercheImprimantesProvider([](moteur::Ref ref) {
    auto transport = ref.surveiller(transportProvider);
    return ChercheImprimantes([transport](impression::Liaison liaison) { return transport->chercher(liaison); });
});
