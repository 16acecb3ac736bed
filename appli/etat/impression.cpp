/*
 * Implements the device's printing service and its providers. pour filters the loaded printer list
 * down to cash-register printers, imprimer sends one ticket to each of them through surImprimante
 * and turns each result into a toast, and ouvrirTiroir sends the drawer bytes to those that have a
 * drawer. The transport and the list are read from the container at each call, so a rebuilt
 * provider is used by the next print.
 */
#include "etat/impression.h"

#include "etat/imprimantes.h"
#include "moteur/etat/conteneur.h"
#include "etat/annonces.h"

using impression::Imprimante;
using impression::Usage;

namespace {

std::string guillemets(const std::string& nom) {
    return "« " + nom + " »";
}

// Keeps the transport alive for the whole search, even if the provider is rebuilt meanwhile.
QCoro::Task<std::vector<impression::AppareilImprimante>>
chercherAvec(std::shared_ptr<impression::TransportChercheur> transport, impression::Liaison liaison) {
    co_return co_await transport->chercher(liaison);
}

} // namespace

QCoro::Task<std::vector<Imprimante>> Impression::pour() const {
    // A list that fails to load ends this task with that exception.
    std::vector<Imprimante> liste = co_await m_ref.conteneur().attendre(imprimantesProvider);
    std::vector<Imprimante> caisse;
    for (auto& imprimante : liste)
        if (imprimante.sert(Usage::caisse)) caisse.push_back(std::move(imprimante));
    co_return caisse;
}

QCoro::Task<bool> Impression::imprimer(impression::Ticket ticket, std::string succes) const {
    const Annonces annonces = annoncesDe(m_ref);
    const std::vector<Imprimante> imprimantes = co_await pour();
    if (imprimantes.empty()) {
        annonces.info("Aucune imprimante réglée pour cela sur cet appareil : menu, puis « Imprimantes ».");
        co_return false;
    }
    // Example: with three printers where the second fails, there is one error toast, and imprime
    // ends true, so the success toast shows once after the loop.
    bool imprime = false;
    for (const auto& imprimante : imprimantes) {
        const std::optional<std::string> message = co_await surImprimante(imprimante, ticket);
        if (message) {
            annonces.erreur(*message);
        } else {
            imprime = true;
        }
    }
    if (imprime) annonces.succes(succes);
    co_return imprime;
}

QCoro::Task<std::optional<std::string>> Impression::surImprimante(Imprimante imprimante,
                                                                  impression::Ticket ticket) const {
    try {
        // Reading the transport inside the try means a provider failure also ends as the generic
        // message naming the printer, not as an exception.
        std::shared_ptr<impression::TransportChercheur> transport = m_ref.conteneur().lire(transportProvider);
        co_await impression::imprimerSur(*transport, imprimante, ticket);
        co_return std::nullopt;
    } catch (const impression::ErreurImpression& e) {
        co_return e.message();
    } catch (...) {
    }
    co_return guillemets(imprimante.nom) + " : impression impossible.";
}

QCoro::Task<> Impression::ouvrirTiroir() const {
    const Annonces annonces = annoncesDe(m_ref);
    std::vector<Imprimante> imprimantes;
    std::shared_ptr<impression::TransportChercheur> transport;
    try {
        // When printing is not offered, nothing is sent and nothing is announced.
        if (!m_ref.conteneur().lire(impressionProposeeProvider)) co_return;
        imprimantes = co_await pour();
        transport = m_ref.conteneur().lire(transportProvider);
    } catch (...) {
        // The caller started the drawer after a cash operation and does not wait for it: the list
        // that cannot be read is said once, here.
        annonces.erreur(texteErreur(std::current_exception()));
        co_return;
    }
    for (const auto& imprimante : imprimantes) {
        // Printers without a drawer are skipped; each printer that throws gets its own toast, and
        // the loop goes on to the next.
        if (!imprimante.tiroir) continue;
        try {
            co_await transport->envoyer(imprimante, impression::octetsTiroir());
        } catch (...) {
            annonces.erreur("Le tiroir-caisse ne s’est pas ouvert : " + guillemets(imprimante.nom) +
                            " ne répond pas.");
        }
    }
}

bool toucheLesEspeces(const std::string& type, const Json& donnees) {
    // Opening the register and an expense always count. A payment or a tab refund counts only when
    // its data is an object whose moyen is the string "especes"; any other type, non-object data,
    // or a missing or non-string moyen gives false.
    if (type == "caisse.ouvrir" || type == "caisse.depense") return true;
    if (type != "paiement.enregistrer" && type != "ardoise.rembourser") return false;
    if (!donnees.is_object()) return false;
    auto moyen = donnees.find("moyen");
    return moyen != donnees.end() && moyen->is_string() && moyen->get<std::string>() == "especes";
}

const moteur::Famille<Usage, bool> peutImprimerProvider([](moteur::Ref ref, Usage usage) {
    // Watching rather than reading rebuilds the answer when the offer or the list changes; while
    // the list has no data, the answer is false.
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
    // Watching the transport means a rebuilt transport yields a new search function, while
    // searches already running keep the one they captured.
    std::shared_ptr<impression::TransportChercheur> transport = ref.surveiller(transportProvider);
    return ChercheImprimantes(
        [transport](impression::Liaison liaison) { return chercherAvec(transport, liaison); });
});
