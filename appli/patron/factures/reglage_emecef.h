// The card "Réglage e-MECeF" at the top of the normalized-invoices page (patron only): whether the
// register offers normalized invoices, the venue's tax identity printed on them, the e-MECeF access
// tokens, test or production mode, and the test of the connection. The tokens live only in their
// two hidden fields until a save sends them; a successful save empties both.
#pragma once

#include "moteur/elements/composants.h"

#include <string>

class ReglageEmecef : public moteur::ElementAvecEtat {
public:
    explicit ReglageEmecef(std::string etablissement, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string etablissement;
};

// The mark before the tax-group list: one triangle pointing right (closed) or down (open), drawn in a
// box of `hauteur` px: closed (1.4, c − 4.2), (8.6, c), (1.4, c + 4.2); open (0.4, c − 3.2),
// (8.8, c − 3.2), (4.6, c + 4), with c = hauteur / 2 + 0.5.
struct PointsTriangle {
    double x[3], y[3];
};
PointsTriangle pointsTriangle(bool ouvert, double hauteur);
