// The screen of one table session, laid over the screen that opened it: the table, its waiter and
// what is left to pay; the customer's first orders to validate; the order lines with their kitchen
// state, selected by a tap and acted on (served, sold out, offered, cancelled, moved); the payments;
// the bill; and the table's own actions (order, collect or ask the bill, print, move, merge, free).
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TableDetail : public moteur::ElementAvecEtat {
public:
    TableDetail(std::string session, std::optional<Json> salle, std::function<void()> retour,
                std::optional<std::string> caisse, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), session(std::move(session)), salle(std::move(salle)),
          retour(std::move(retour)), caisse(std::move(caisse)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    // The actions offered for the selected lines, in order: "servir", "confirmer_epuisee",
    // "offrir", "annuler", "deplacer", "deselectionner".
    static std::vector<std::string> actionsLignes(const std::vector<Json>& choisies);
    // Whether a line of this state can be selected.
    static bool selectionnable(const std::string& statut);
    // Collecting is offered with a register, to a member who is not a waiter or where waiters collect.
    static bool encaissementPropose(const std::optional<std::string>& caisse, const std::optional<std::string>& role,
                                    const std::string& modeEncaissement);

    std::string session;
    std::optional<Json> salle; // the opener's "/salle" reading
    std::function<void()> retour;
    std::optional<std::string> caisse; // the open register payments go to
};
