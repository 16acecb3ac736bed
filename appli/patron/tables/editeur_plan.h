// The floor-plan editor of one zone, in a sheet: the owner drags each table to its place on the
// staff floor plan, chooses its shape, lets the tables without a place line up ("Tout ranger"),
// and saves the whole zone at once. Nothing is written before "Enregistrer le plan".
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <optional>
#include <string>
#include <vector>

class EditeurPlan : public moteur::ElementAvecEtat {
public:
    EditeurPlan(std::string etablissement, Json zone, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), zone(std::move(zone)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string etablissement;
    Json zone;
};

namespace plan {

// The editing rules, on the working list of tables (each a JSON object).
// Every table without a place takes the one the automatic layout gives it now.
void figer(std::vector<Json>& tables);
// A table moved to the snapped (x, y): the others keep where they stood.
void deplacer(std::vector<Json>& tables, const std::string& id, int x, int y);
// A new shape; a placed table is snapped again with the new size.
void changerForme(std::vector<Json>& tables, const std::string& id, const std::string& forme);
// Every table back to the automatic layout.
void toutRanger(std::vector<Json>& tables);
// The body of the save: {"tables": [{id, plan_x, plan_y, forme}]}.
Json corpsPlan(const std::vector<Json>& tables);

} // namespace plan
