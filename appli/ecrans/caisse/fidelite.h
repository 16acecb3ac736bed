// The venue's loyalty programme at the register: the rewards of a customer found by phone number
// and used on the open bill, and the points of a paid bill added to a customer's number.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// A discount that a reward gives on a bill: "montant" (francs) or "pourcentage".
struct RemiseRecompense {
    std::string type;
    int64_t valeur = 0;
    bool operator==(const RemiseRecompense&) const = default;
};

// The discount of `recompense` on a bill of `total` francs, none for a reward that is not a
// discount (an offered dish). Whole francs: a capped percentage is total × percent / 100, truncated.
std::optional<RemiseRecompense> remiseDeRecompense(const Json& recompense, int64_t total);

// The rewards block of an open bill: the customer's phone number, the balance and up to three
// rewards, each one usable. The discount goes to the table session when one is given, else to
// the order; `reste` is what the bill still owes.
class RecompenseFidelite : public moteur::ElementAvecEtat {
public:
    RecompenseFidelite(std::optional<std::string> session, std::string commande, int64_t reste, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), session(std::move(session)), commande(std::move(commande)), reste(reste) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::optional<std::string> session;
    std::string commande;
    int64_t reste;
};

// The points of a paid bill ("total", "session" or "commande", "fidelite": the claim when there is
// one): added to a customer's number with their consent, or where the claim stands.
class PointsFidelite : public moteur::ElementAvecEtat {
public:
    explicit PointsFidelite(Json addition, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), addition(std::move(addition)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    Json addition;
};

namespace fidelite {
// The number of ASCII digits of `texte`: a phone number is long enough from 8.
int chiffres(const std::string& texte);
// The text to announce for a failure of a loyalty call.
std::string messageErreur(std::exception_ptr e);
// Where a claim stands: waiting to be sent, added, or the points it gave.
std::string libelleEtat(const Json& reclamation);
} // namespace fidelite
