// Cells in `colonnes` equal columns (at least one), `espace` between rows and between columns, laid
// out as a lazy list of rows: only the rows the nearest scroll view shows (plus the list's margin)
// are built, laid out and painted. The last row is completed with empty cells; with `etirer` every
// cell of a row is as tall as the tallest. Rows are matched by index when the grid is rebuilt, and
// the cells of a row by their place in it.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>

namespace moteur {

class GrilleParesseuse : public ElementSansEtat {
public:
    using ConstructeurCase = std::function<PtrElement(Contexte&, int index)>;
    GrilleParesseuse(int nombre, int colonnes, double espace, ConstructeurCase constructeur, Cle cle = {})
        : ElementSansEtat(std::move(cle)), nombre(nombre), colonnes(colonnes), espace(espace),
          constructeur(std::move(constructeur)) {}
    PtrElement construire(Contexte& ctx) const override;

    int nombre;
    int colonnes;
    double espace;
    ConstructeurCase constructeur; // called during layout, for the cells of the rows that come into view
    bool etirer = false;
    double marge = 250; // as the lazy list's
};

} // namespace moteur
