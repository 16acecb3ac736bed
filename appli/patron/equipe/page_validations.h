// The owner page of remote approvals: what the staff ask when no manager is on site, read again
// every 10 s, each approved or refused with the owner's own 4-digit code in a decision sheet.
#pragma once

#include "moteur/elements/composants.h"

#include <string>

class PageValidations : public moteur::ElementSansEtat {
public:
    explicit PageValidations(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
