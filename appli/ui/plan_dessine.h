// The floor plan of one zone: tables drawn at their stored place on a plane 1000 units wide scaled
// to the available width, coloured by state; tapped in view mode, dragged and snapped to a 20-unit
// grid in edit mode. Also the placement rules the owner's floor-plan editor shares. The screens
// give each table as read and formatted from the server's answer.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/elements/composants.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A table as the plan draws it.
struct TablePlan {
    std::string id;
    std::string nom;
    std::string forme;            // "longue", "ronde", else square
    std::optional<double> x, y;   // its stored place in plane units; laid out when either is missing
    std::optional<std::string> etat; // "libre", "occupee", "nouvelle_commande", "appel", "addition"
    std::string legende;          // under its name: seats, amount left to pay or time since it opened
};

inline constexpr double largeurPlan = 1000, hauteurMaxPlan = 4000;

// Size of a table in plane units: 340 × 160 for a long table, 160 × 160 otherwise.
moteur::Taille tailleTable(const std::string& forme);
// Where every table goes, in plane units: stored tables where they are (held inside the width),
// the others in rows of the free space below them.
std::map<std::string, moteur::Rect> disposerPlan(const std::vector<TablePlan>& tables);
// The top-left corner of a table dropped at (x, y), on the 20-unit grid and inside the plane.
std::pair<int, int> accrocherAuPlan(const std::string& forme, double x, double y);

// Height of the plane in units for these rectangles (a margin below; room to drag in edit mode).
double hauteurPlan(const std::map<std::string, moteur::Rect>& rectangles, bool edition);
// The accessibility label of a table on the plan.
std::string libelleTablePlan(const TablePlan& table, bool edition);

class PlanDessine : public moteur::ElementAvecEtat {
public:
    // `onTap` is given the index of the tapped table in `tables`.
    PlanDessine(std::vector<TablePlan> tables, std::function<void(std::size_t)> onTap,
                std::function<void(const std::string&, int, int)> onDeplacer = {},
                std::optional<std::string> selection = {}, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), tables(std::move(tables)), onTap(std::move(onTap)),
          onDeplacer(std::move(onDeplacer)), selection(std::move(selection)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::vector<TablePlan> tables;
    std::function<void(std::size_t)> onTap;
    std::function<void(const std::string&, int, int)> onDeplacer; // given: edit mode
    std::optional<std::string> selection;
};
