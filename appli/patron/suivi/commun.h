// What the oversight pages share: the long date of a bare service day, the integer shares of a
// total, and the small layout helpers they all use.
#pragma once

#include "moteur/elements/composants.h"

#include <QColor>

#include <cstdint>
#include <string>
#include <vector>

namespace suivi {

// "1 mars 2024" for the bare day "2024-03-01", the same on every device whatever its zone; "" for
// an empty text or a text that is not a day. A full instant is written in Benin time.
std::string dateLongue(const std::string& jour);

// Each amount's share of their sum in basis points, rounded to the nearest (halves away from
// zero) and kept within 1..10000; computed in integers wide enough for any 64-bit amounts.
// Amounts below 1 count as 1.
std::vector<int64_t> partsDeBase(const std::vector<int64_t>& montants);

// A bar 8 px high: a full-width track and, from its left end, a fill of `part` (0..1) of its width.
moteur::PtrElement barre(double part, QColor couleur, moteur::Cle cle = {});


// A column that takes the height of its children, stretched to the width.
moteur::PtrElement pile(moteur::Enfants enfants, double espace = 0);
// An empty box `hauteur` high.
moteur::PtrElement vide(double hauteur);

// Horizontal bars scaled to the largest value (at least 1): per line, its label (bold, one line) and
// its shown text, then a bar of `couleur` of value / max of the width (clamped to 0..1).
struct LigneBarre {
    std::string libelle;
    int64_t valeur = 0;
    std::string affiche;
};

} // namespace suivi

class BarresVentes : public moteur::ElementSansEtat {
public:
    BarresVentes(std::vector<suivi::LigneBarre> barres, QColor couleur, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), barres(std::move(barres)), couleur(couleur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::vector<suivi::LigneBarre> barres;
    QColor couleur;
};
