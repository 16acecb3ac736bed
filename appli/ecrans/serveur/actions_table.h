// The actions on a whole table session, at the bottom of its detail: order more, collect or ask
// for the bill, and the "La table" menu (print the bill, change table, merge, free the table).
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

struct ContexteActions {
    std::string session;
    std::string table; // its name
    std::string statut;
    int64_t reste = 0;
    Json detail;               // as read
    std::optional<Json> salle; // the room, for the tables to move to or merge into
    std::optional<std::string> caisse;
    std::optional<std::string> role; // none when nobody is signed in
    bool chef = false;
    std::string modeEncaissement;
    std::function<void()> retour;
};

class ActionsTable : public moteur::ElementAvecEtat {
public:
    explicit ActionsTable(ContexteActions c, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), c(std::move(c)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    ContexteActions c;
};
