// The register's room and kitchen views: the table grid with the chosen bill outlined (a tap on an
// occupied table chooses its bill, a free one opens a session where the register may take table
// orders), and the follow-up of the kitchen and bar tickets by station.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

class SalleCaisse : public moteur::ElementAvecEtat {
public:
    SalleCaisse(std::optional<Json> salle, std::optional<std::string> choisie,
                std::function<void(const std::string&)> choisir, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), salle(std::move(salle)), choisie(std::move(choisie)),
          choisir(std::move(choisir)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    // "3 tables occupées sur 10".
    static std::string occupation(const std::optional<Json>& salle);

    std::optional<Json> salle;
    std::optional<std::string> choisie; // the session of the bill chosen at the register
    std::function<void(const std::string&)> choisir;
};

class SuiviCuisine : public moteur::ElementAvecEtat {
public:
    SuiviCuisine(std::function<void(const Json&)> onTicket, bool defileSeul, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), onTicket(std::move(onTicket)), defileSeul(defileSeul) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    // A ticket is late when the kitchen says so and it is not ready yet.
    static bool retard(const Json& ticket);

    std::function<void(const Json&)> onTicket;
    bool defileSeul; // the ticket list takes the remaining height and scrolls by itself
};
