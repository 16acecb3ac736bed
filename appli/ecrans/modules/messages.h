// Customer messages of takeaway orders: the list of conversations, one conversation with its
// replies, the unread total of the member menu, and `AlerteMessages`, which announces a new message
// to the staff on duty while the working screen is shown.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The large dialog "Messages des clients" with every conversation; completes when it closes.
QCoro::Task<> ouvrirMessages(moteur::Contexte& ctx);
// The dialog of one order's conversation, titled `titre`; completes when it closes.
QCoro::Task<> ouvrirFil(moteur::Contexte& ctx, std::string commande, std::string titre);

// "Commande " + reference (trimmed), then " · " + the customer's first name when there is one.
std::string titreFil(const Json& conversation);

// Unread customer messages: the sum of the conversations' "a_lire" (a whole real such as 2.0 counts;
// absent, null, not a whole number, negative or past 2^31 − 1 counts 0); no list counts as empty.
int64_t messagesALire(const std::optional<std::vector<Json>>& conversations);

// Unread counts by order id, as kept between two readings.
using ComptesALire = std::map<std::string, int64_t>;
ComptesALire comptesALire(const std::vector<Json>& conversations);
// The conversations to announce: none at the first comparison (no previous counts), else those
// whose unread count rose since `precedents`, in list order.
std::vector<Json> filsAAnnoncer(const std::optional<ComptesALire>& precedents,
                                const std::vector<Json>& conversations);

// One order's conversation: its messages, the quick replies, the reply field and "Envoyer"; marks
// the conversation read once while it shows unread messages.
class FilMessages : public moteur::ElementAvecEtat {
public:
    explicit FilMessages(std::string commande, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), commande(std::move(commande)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string commande;
};

// Shows `enfant` unchanged, and a toast for each conversation whose unread count rises, while a
// member of the floor or the register is signed in.
class AlerteMessages : public moteur::ElementAvecEtat {
public:
    explicit AlerteMessages(moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    moteur::PtrElement enfant;
};
