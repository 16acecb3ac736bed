// The owner page of the known customers: those who left their number with a purchase (takeaway,
// loyalty points, receipt, tab). The server builds the list and the histories from the sales; the
// page shows three figures, a local search by name or number, and each customer's sheet with what
// they take most, their last purchases and a WhatsApp conversation.
#pragma once

#include "moteur/elements/composants.h"

#include <string>

class PageClients : public moteur::ElementAvecEtat {
public:
    explicit PageClients(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

// A Benin number in readable form: "+229" and ten digits, however spaced, gives "+229 " and five
// pairs of digits; any other text comes back trimmed.
std::string telephoneLisible(const std::string& texte);
