// The working screen of a waiter's phone or tablet: the floor, the takeaway and counter orders in
// progress, the alerts of the room and the waiter's own cash, in four tabs; a table or an alert
// lays the table-session detail over the whole screen.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>

enum class OngletServeur { salle, emporter, alertes, caisse };

class EcranServeur : public moteur::ElementAvecEtat {
public:
    explicit EcranServeur(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

// The alerts of a "/salle" reading, each with what answers it.
class Alertes : public moteur::ElementSansEtat {
public:
    Alertes(std::optional<Json> salle, std::function<void(const std::string&)> ouvrir, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), salle(std::move(salle)), ouvrir(std::move(ouvrir)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The session an alert leads to: its own, else the session of the table of that name.
    static std::optional<std::string> sessionDe(const Json& alerte, const std::optional<Json>& salle);
    // "il y a 12 min", or "à l’instant".
    static std::string age(const Json& alerte);

    std::optional<Json> salle;
    std::function<void(const std::string&)> ouvrir;
};

// The takeaway and counter orders still open; payment and hand-over happen at the register.
class AEmporter : public moteur::ElementSansEtat {
public:
    explicit AEmporter(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
