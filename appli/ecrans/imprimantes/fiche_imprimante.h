// The form of one printer of this device: how it is connected, its name and address, its paper,
// what it prints and its options; it saves or removes the printer through the printer list.
#pragma once

#include "moteur/elements/composants.h"
#include "noyau/impression/imprimante.h"

#include <optional>
#include <string>

class FicheImprimante : public moteur::ElementAvecEtat {
public:
    // Without a printer, the form makes a new one.
    explicit FicheImprimante(std::optional<impression::Imprimante> imprimante, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), imprimante(std::move(imprimante)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::optional<impression::Imprimante> imprimante;
};

// The labels the list and the form share.
std::string libelleLiaison(impression::Liaison liaison);
std::string libelleUsage(impression::Usage usage);
