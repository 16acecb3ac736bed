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
#include "etat/annonces.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <unordered_set>

using impression::Imprimante;
using impression::Usage;

namespace {

// What the passes of one wrapper share. A pass keeps it (and the database) alive to its end, so a
// ticket that printed is recorded even when the working screen went away meanwhile.
struct Suivi {
    // Ids printed on every printer of their station (or found on the first run), oldest first;
    // none until loaded.
    std::optional<std::vector<std::string>> imprimes;
    std::unordered_set<std::string> indexImprimes;
    // Tickets printed on some of their printers only: the printers that have them, by ticket, and
    // the tickets oldest first. The others get the ticket when they answer, while it may still
    // come out at all.
    std::map<std::string, std::set<std::string>> partiels;
    std::vector<std::string> ordrePartiels;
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
        oublierPartiel(id);
        if (indexImprimes.insert(id).second) imprimes->push_back(id);
        if (imprimes->size() > ImpressionAutomatique::retenus)
            retenir({imprimes->end() - ImpressionAutomatique::retenus, imprimes->end()});
    }
    void ajouterPartiel(const std::string& id, const std::string& imprimante) {
        if (!partiels.contains(id)) ordrePartiels.push_back(id);
        partiels[id].insert(imprimante);
        while (ordrePartiels.size() > ImpressionAutomatique::retenus) {
            partiels.erase(ordrePartiels.front());
            ordrePartiels.erase(ordrePartiels.begin());
        }
    }
    void oublierPartiel(const std::string& id) {
        if (partiels.erase(id) == 0) return;
        ordrePartiels.erase(std::find(ordrePartiels.begin(), ordrePartiels.end(), id));
    }
    bool imprimeSur(const std::string& id, const std::string& imprimante) const {
        const auto it = partiels.find(id);
        return it != partiels.end() && it->second.contains(imprimante);
    }
    // The ids printed everywhere as texts, then each ticket printed in part as
    // {"id": ticket, "imprimantes": [printer ids]}.
    std::string texte() const {
        Json liste = Json::array();
        for (const auto& id : *imprimes)
            liste.push_back(id);
        for (const auto& id : ordrePartiels) {
            Json imprimantes = Json::array();
            for (const auto& imprimante : partiels.at(id))
                imprimantes.push_back(imprimante);
            liste.push_back(Json{{"id", id}, {"imprimantes", std::move(imprimantes)}});
        }
        return liste.dump();
    }
};

// The stored set, as Suivi::texte writes it (a list of texts alone is a set without partial
// tickets); false when the text cannot be read (then it counts as a first run).
bool lireStockes(const std::string& texte, Suivi& suivi) {
    const Json valeur = decoderJson(texte);
    if (!valeur.is_array()) return false;
    std::vector<std::string> ids;
    Suivi lu;
    for (const auto& entree : valeur) {
        if (entree.is_string()) {
            ids.push_back(entree.get<std::string>());
            continue;
        }
        const auto id = entree.is_object() ? entree.find("id") : entree.end();
        const auto imprimantes = entree.is_object() ? entree.find("imprimantes") : entree.end();
        if (id == entree.end() || !id->is_string() || imprimantes == entree.end() || !imprimantes->is_array())
            return false;
        for (const auto& imprimante : *imprimantes) {
            if (!imprimante.is_string()) return false;
            lu.ajouterPartiel(id->get<std::string>(), imprimante.get<std::string>());
        }
    }
    suivi.retenir(std::move(ids));
    suivi.partiels = std::move(lu.partiels);
    suivi.ordrePartiels = std::move(lu.ordrePartiels);
    return true;
}

std::optional<std::string> texteDe(const Json& objet, const char* cle) {
    auto it = objet.find(cle);
    if (it == objet.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool sertAutomatiquement(const Imprimante& imprimante, Usage usage) {
    return imprimante.automatique && imprimante.sert(usage);
}

// Whether a ticket may come out automatically now: new or in preparation, and created at `limite`
// or later (a missing or unreadable date counts as recent).
bool aImprimer(const Json& ticket, format::Instant limite) {
    const std::string statut = texteDe(ticket, "statut").value_or("");
    if (statut != "nouveau" && statut != "en_preparation") return false;
    if (auto creeLe = texteDe(ticket, "cree_le")) {
        try {
            if (format::lireInstant(*creeLe) < limite) return false;
        } catch (const std::invalid_argument&) {
            // unreadable: counts as recent
        }
    }
    return true;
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
    std::optional<Annonces> annonces;
    try {
        annonces = annoncesDe(*conteneur);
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
        if (!texte || !lireStockes(*texte, *suivi)) {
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
    }

    const auto limite = format::horloge() - std::chrono::hours(2);
    for (const auto& ticket : tickets) {
        if (!garde) co_return; // the working screen went away: no new print
        if (!ticket.is_object()) continue;
        const std::optional<std::string> id = texteDe(ticket, "id");
        if (!id || suivi->indexImprimes.contains(*id) || suivi->enCours.contains(*id)) continue;
        // The same limits for a first print and for every retry: a ticket that a printer still owes
        // (it printed elsewhere, or its failure was announced) comes out there only while it is new
        // or in preparation and younger than 2 hours. Past that it is owed to none: a ticket already
        // served is never cooked again because a printer came back late.
        if (!aImprimer(ticket, limite)) {
            if (suivi->partiels.contains(*id)) {
                suivi->ajouter(*id);
                co_await garder(base, suivi->texte());
            }
            continue;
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
        // Each printer of the station gets the ticket once: those that have it already are passed
        // over, and one that fails gets it at a later pass, when it answers.
        bool change = false;
        bool manquant = false;
        for (const auto& imprimante : imprimantes) {
            if (suivi->imprimeSur(*id, imprimante.id)) continue;
            if (!garde) {
                manquant = true;
                break;
            }
            const std::optional<std::string> message = co_await service->surImprimante(imprimante, document);
            if (!message) {
                suivi->ajouterPartiel(*id, imprimante.id);
                change = true;
                continue;
            }
            manquant = true;
            if (suivi->signales.insert(imprimante.id + ":" + *id).second)
                annonces->erreur(*message + " Le ticket sortira dès qu’elle répondra.");
        }
        suivi->enCours.erase(*id);
        if (!manquant) {
            suivi->ajouter(*id);
            change = true;
        }
        if (change) co_await garder(base, suivi->texte());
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
