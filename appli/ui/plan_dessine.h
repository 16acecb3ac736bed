// The floor plan of one zone: tables drawn at their stored place on a plane 1000 units wide scaled
// to the available width, coloured by state; tapped in view mode, dragged and snapped to a 20-unit
// grid in edit mode. Also the placement rules the owner's floor-plan editor shares.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/elements/composants.h"
#include "noyau/json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr double largeurPlan = 1000, hauteurMaxPlan = 4000;

// Size of a table in plane units: 340 × 160 for a long table, 160 × 160 otherwise.
moteur::Taille tailleTable(const std::string& forme);
// Where every table goes, in plane units: stored tables where they are (held inside the width),
// the others in rows of the free space below them.
std::map<std::string, moteur::Rect> disposerPlan(const std::vector<Json>& tables);
// The top-left corner of a table dropped at (x, y), on the 20-unit grid and inside the plane.
std::pair<int, int> accrocherAuPlan(const std::string& forme, double x, double y);

// Height of the plane in units for these rectangles (a margin below; room to drag in edit mode).
double hauteurPlan(const std::map<std::string, moteur::Rect>& rectangles, bool edition);
// The accessibility label of a table on the plan.
std::string libelleTablePlan(const Json& table, bool edition);
// The caption under a table's name: seats, amount left to pay or time since it opened.
std::string legendeTablePlan(const Json& table);

class PlanDessine : public moteur::ElementAvecEtat {
public:
    PlanDessine(std::vector<Json> tables, std::function<void(const Json&)> onTap,
                std::function<void(const std::string&, int, int)> onDeplacer = {},
                std::optional<std::string> selection = {}, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), tables(std::move(tables)), onTap(std::move(onTap)),
          onDeplacer(std::move(onDeplacer)), selection(std::move(selection)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::vector<Json> tables;
    std::function<void(const Json&)> onTap;
    std::function<void(const std::string&, int, int)> onDeplacer; // given: edit mode
    std::optional<std::string> selection;
};
