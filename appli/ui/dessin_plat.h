// Small flat pictograms of kinds of dishes and drinks, chosen by key: shown for a dish without a
// photo, and offered as a list by the owner space's photo field.
#pragma once

#include "moteur/elements/composants.h"

#include <array>
#include <string>
#include <string_view>

struct Pictogramme {
    std::string_view cle;
    std::string_view libelle;
    std::string_view dessin; // body of an SVG group in a 48 × 48 box
};

// The 23 pictograms in the order they are offered; the first one is the fallback.
extern const std::array<Pictogramme, 23> pictogrammes;

// The pictogram of `cle`, or the first one for an unknown key.
const Pictogramme& pictogramme(std::string_view cle);
// The SVG document of a pictogram: 48 × 48, its drawing under the ink outline group.
std::string documentPictogramme(std::string_view cle);

class DessinPlat : public moteur::ElementSansEtat {
public:
    DessinPlat(std::string cle, double taille, moteur::Cle c = {})
        : ElementSansEtat(std::move(c)), cle(std::move(cle)), taille(taille) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string cle;
    double taille;
};
