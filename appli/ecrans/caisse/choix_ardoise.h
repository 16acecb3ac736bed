// Tabs at the register: the picker of the payment dialog (an existing tab, or a new customer on
// credit) and its answer.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The picker's answer; the empty value means nothing chosen.
struct ChoixClient {
    std::optional<Json> ardoise;           // an existing tab, as read from "/ardoises"
    std::optional<std::string> nom;        // a new customer's name, as typed
    std::optional<std::string> telephone;  // a new customer's number, as typed

    // An existing tab, or a new customer whose trimmed name is not empty.
    bool valide() const;
    // The tab's "nom", else the typed name, else "".
    std::string nomClient() const;
};

// Whether putting `montant` on `ardoise` passes its limit ("solde" + montant > "plafond", absent = 0).
bool depassePlafond(const Json& ardoise, int64_t montant);

// The "/ardoises" read for a search text (trimmed; "?q=" with the text form-encoded when not empty).
std::string cheminArdoises(const std::string& recherche);

class ChoixArdoise : public moteur::ElementAvecEtat {
public:
    ChoixArdoise(int64_t montant, ChoixClient choix, std::function<void(ChoixClient)> onChange,
                 moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), montant(montant), choix(std::move(choix)),
          onChange(std::move(onChange)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    int64_t montant;
    ChoixClient choix;
    std::function<void(ChoixClient)> onChange;
};
