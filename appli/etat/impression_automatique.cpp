#include "etat/impression_automatique.h"

#include "etat/impression.h"
#include "etat/imprimantes.h"
#include "etat/lectures.h"
#include "etat/services.h"
#include "moteur/etat/surveillant.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "noyau/base_locale.h"
#include "noyau/format.h"
#include "noyau/impression/ticket_cuisine.h"
#include "ui/annonces.h"

#include <chrono>
#include <unordered_set>

using impression::Imprimante;
using impression::Usage;

namespace {

// What the passes of one wrapper share. A pass keeps it (and the database) alive to its end, so a
// ticket that printed is recorded even when the working screen went away meanwhile.
struct Suivi {
    // Ids printed (or found on the first run), oldest first; none until loaded.
    std::optional<std::vector<std::string>> imprimes;
    std::unordered_set<std::string> indexImprimes;
    // Tickets that a pass is printing now.
    std::unordered_set<std::string> enCours;
    // "<printer id>:<ticket id>" of the failures already announced.
    std::unordered_set<std::string> signales;
    bool chargement = false;

    void retenir(std::vector<std::string> ids) {
        indexImprimes = {ids.begin(), ids.end()};
        imprimes = std::move(ids);
    }
    void ajouter(const std::string& id) {
        if (indexImprimes.insert(id).second) imprimes->push_back(id);
        if (imprimes->size() > ImpressionAutomatique::retenus)
            retenir({imprimes->end() - ImpressionAutomatique::retenus, imprimes->end()});
    }
    std::string texte() const {
        Json liste = Json::array();
        for (const auto& id : *imprimes)
            liste.push_back(id);
        return liste.dump();
    }
};

// The stored ids; nothing when the text is not a JSON array of texts (then it counts as a first run).
std::optional<std::vector<std::string>> idsStockes(const std::string& texte) {
    const Json valeur = Json::parse(texte, nullptr, false);
    if (!valeur.is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : valeur) {
        if (!id.is_string()) return std::nullopt;
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

std::optional<std::string> texteDe(const Json& objet, const char* cle) {
    auto it = objet.find(cle);
    if (it == objet.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool sertAutomatiquement(const Imprimante& imprimante, Usage usage) {
    return imprimante.automatique && imprimante.sert(usage);
}

// The automatic printers of a station, in list order.
std::vector<Imprimante> automatiques(moteur::Conteneur& conteneur, const std::string& poste) {
    const Usage usage = poste == "bar" ? Usage::bar : Usage::cuisine;
    std::vector<Imprimante> choisies;
    if (const auto* liste = conteneur.lire(imprimantesProvider).donnee())
        for (const auto& imprimante : *liste)
            if (sertAutomatiquement(imprimante, usage)) choisies.push_back(imprimante);
    return choisies;
}

// Writes the printed set; a failed write is tried again with the next printed ticket.
QCoro::Task<> garder(std::shared_ptr<BaseLocale> base, std::string texte) {
    try {
        co_await base->poserReglage(ImpressionAutomatique::cleReglage, std::move(texte));
    } catch (...) {
    }
}

// One pass over the last list of tickets read.
QCoro::Task<> traiter(std::shared_ptr<Suivi> suivi, moteur::Garde garde, moteur::Conteneur* conteneur,
                      std::vector<Json> tickets) {
    std::shared_ptr<BaseLocale> base;
    std::shared_ptr<const Impression> service;
    try {
        base = conteneur->lire(baseProvider);
        service = conteneur->lire(impressionProvider);
    } catch (...) {
        co_return;
    }

    if (!suivi->imprimes) {
        if (suivi->chargement) co_return; // another pass is loading the printed set
        suivi->chargement = true;
        std::optional<std::string> texte;
        try {
            texte = co_await base->reglage(ImpressionAutomatique::cleReglage);
        } catch (...) {
            suivi->chargement = false; // the database did not answer: the next pass tries again
            co_return;
        }
        std::optional<std::vector<std::string>> ids;
        if (texte) ids = idsStockes(*texte);
        if (!ids) {
            // First run, or a stored value that cannot be read: what is on the board now counts
            // as printed, so nothing comes out twice.
            std::vector<std::string> actuels;
            for (const auto& ticket : tickets)
                if (ticket.is_object())
                    if (auto id = texteDe(ticket, "id")) actuels.push_back(*id);
            suivi->retenir(std::move(actuels));
            co_await garder(base, suivi->texte());
            co_return;
        }
        suivi->retenir(std::move(*ids));
    }

    const auto limite = format::horloge() - std::chrono::hours(2);
    for (const auto& ticket : tickets) {
        if (!garde) co_return; // the working screen went away: no new print
        if (!ticket.is_object()) continue;
        const std::optional<std::string> id = texteDe(ticket, "id");
        if (!id || suivi->indexImprimes.contains(*id) || suivi->enCours.contains(*id)) continue;
        const std::string statut = texteDe(ticket, "statut").value_or("");
        if (statut != "nouveau" && statut != "en_preparation") continue;
        if (auto creeLe = texteDe(ticket, "cree_le")) {
            try {
                if (format::lireInstant(*creeLe) < limite) continue;
            } catch (const std::invalid_argument&) {
                // unreadable: counts as recent
            }
        }
        const std::vector<Imprimante> imprimantes =
            automatiques(*conteneur, texteDe(ticket, "poste").value_or("cuisine"));
        if (imprimantes.empty()) continue;

        impression::Ticket document;
        try {
            document = impression::ticketCuisine(ticket);
        } catch (...) {
            continue; // a ticket that cannot be laid out is skipped; the others still print
        }
        suivi->enCours.insert(*id);
        bool imprime = false;
        for (const auto& imprimante : imprimantes) {
            const std::optional<std::string> message = co_await service->surImprimante(imprimante, document);
            if (!message) {
                imprime = true;
                continue;
            }
            if (suivi->signales.insert(imprimante.id + ":" + *id).second)
                annonces.erreur(*message + " Le ticket sortira dès qu’elle répondra.");
        }
        suivi->enCours.erase(*id);
        if (imprime) {
            suivi->ajouter(*id);
            co_await garder(base, suivi->texte());
        }
    }
}

class EtatImpressionAutomatique : public moteur::StateDe<ImpressionAutomatique> {
public:
    void liberer() override {
        if (m_surveillant) m_surveillant->arreter();
    }

    moteur::PtrElement construire(moteur::Contexte& ctx) override {
        moteur::Conteneur& conteneur = moteur::PorteeEtat::de(ctx);
        if (!m_surveillant)
            m_surveillant = std::make_unique<moteur::Surveillant>(conteneur, [this] { modifier(); });
        m_surveillant->commencer();
        const moteur::PtrElement& enfant = element().enfant;

        if (!m_surveillant->surveiller(impressionProposeeProvider)) return enfant;
        bool utile = false;
        if (const auto* liste = m_surveillant->surveiller(imprimantesProvider).donnee())
            for (const auto& imprimante : *liste)
                utile = utile || sertAutomatiquement(imprimante, Usage::cuisine) ||
                        sertAutomatiquement(imprimante, Usage::bar);
        if (!utile) return enfant;

        const Json* lue = m_surveillant->surveiller(lectureProvider(ImpressionAutomatique::chemin)).donnee();
        if (!lue || !lue->is_array()) return enfant;
        std::vector<Json> tickets(lue->begin(), lue->end());
        apresImage([this, &conteneur, tickets = std::move(tickets)] {
            moteur::lancer(traiter(m_suivi, garde(), &conteneur, tickets));
        });
        return enfant;
    }

private:
    std::unique_ptr<moteur::Surveillant> m_surveillant;
    std::shared_ptr<Suivi> m_suivi = std::make_shared<Suivi>();
};

} // namespace

std::unique_ptr<moteur::State> ImpressionAutomatique::creerEtat() const {
    return std::make_unique<EtatImpressionAutomatique>();
}
