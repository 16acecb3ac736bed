// The owner shell (for now a page that names it), opened on the section at `section`.
#pragma once

#include "moteur/elements/composants.h"

#include <string>

class EspacePatron : public moteur::ElementSansEtat {
public:
    explicit EspacePatron(std::string section, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), section(std::move(section)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string section;
};
