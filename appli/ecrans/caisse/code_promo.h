// The promo code a customer gives at the register: checked with the server, its reduction shown,
// then recorded as a discount on the whole bill.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The button "Le client a un code promo" of the bill panel; it opens the entry dialog. The discount
// goes to the table session when one is given, else to the order.
class CodePromoCaisse : public moteur::ElementSansEtat {
public:
    CodePromoCaisse(std::optional<std::string> session, std::string commande, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), session(std::move(session)), commande(std::move(commande)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    std::optional<std::string> session;
    std::string commande;
};

// The entry dialog for the bill of `session`, or of `commande` when there is no session; completes
// when it closes.
QCoro::Task<> ouvrirCodePromo(moteur::Contexte& ctx, std::optional<std::string> session, std::string commande);

// "−10 %" for a percentage, else "−" and the amount in francs.
std::string reductionCode(const Json& code);

namespace code_promo {
// The code as typed, trimmed and in upper case.
std::string normaliser(const std::string& saisi);
// 3 to 20 capital letters or digits.
bool valide(const std::string& code);
} // namespace code_promo
