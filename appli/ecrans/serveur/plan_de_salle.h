// The floor: every table of the venue, zone by zone, as a grid of coloured tiles or on the drawn
// plan; a tap on a table hands its session to the host screen, after opening one for a free table.
// The grid with its legend stands on its own for the register's room view.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Every table of every zone of a "/salle" reading, in zone order then table order.
std::vector<Json> tablesDe(const std::optional<Json>& salle);

// The floor shows the drawn plan (true) or the grid (false, at start), for the life of the process.
class VueSalle : public moteur::Notifier<bool> {
public:
    bool construire() override { return false; }
    void choisir(bool plan) { poserEtat(plan); }
};
extern const moteur::FournisseurNotifier<VueSalle> salleEnPlanProvider;

// The four colours of the tables and their names.
class LegendeSalle : public moteur::ElementSansEtat {
public:
    explicit LegendeSalle(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

class GrilleTables : public moteur::ElementSansEtat {
public:
    GrilleTables(std::vector<Json> tables, std::function<void(const Json&)> surTape,
                 std::optional<int> colonnes = std::nullopt, std::optional<std::string> selection = std::nullopt,
                 double ecartLegende = 16, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), tables(std::move(tables)), surTape(std::move(surTape)),
          colonnes(colonnes), selection(std::move(selection)), ecartLegende(ecartLegende) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The columns on a screen `largeurEcran` wide: 6 from 768 px, 4 from 640 px, else 3.
    static int colonnesPour(double largeurEcran);
    // The word of a table's state on its tile ("Appelle", "Libre"…; an unknown state as itself).
    static std::string libelle(const std::string& couleur);

    std::vector<Json> tables;
    std::function<void(const Json&)> surTape;
    std::optional<int> colonnes;
    std::optional<std::string> selection; // a table-session id
    double ecartLegende;
};

class PlanDeSalle : public moteur::ElementAvecEtat {
public:
    PlanDeSalle(std::optional<Json> salle, std::optional<std::string> erreur,
                std::function<void(const std::string&)> ouvrir, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), salle(std::move(salle)), erreur(std::move(erreur)),
          ouvrir(std::move(ouvrir)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    // "Koffi, 3 tables occupées sur 8"; the name alone without a reading.
    static std::string sousTitre(const std::string& nom, const std::optional<Json>& salle);

    std::optional<Json> salle;
    std::optional<std::string> erreur;
    std::function<void(const std::string&)> ouvrir; // a table-session id
};
