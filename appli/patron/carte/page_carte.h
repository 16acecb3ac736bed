// The owner page of the menu (the articles of a shop): the categories as cards with their dishes,
// a search by dish name, the sold-out switch of each dish, a new category, the dish form and the
// menu import. Every change is written to the owner API and the page reads its list again.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <string>
#include <vector>

class PageCarte : public moteur::ElementAvecEtat {
public:
    explicit PageCarte(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace carte {

// The texts that follow shop mode.
struct MotsCarte {
    std::string titre, sousTitre, importer, ajouter, chercher, videTitre, videTexte, categorieVide, nouveauPlat,
        modifierPlat;
};
const MotsCarte& motsCarte(bool boutique);

// Which dishes of the categories `liste` a search shows: each shown category with its dishes, in
// order. A non-empty query keeps the dishes whose lower-cased name holds it, and the categories
// that keep one.
struct CategorieMontree {
    const Json* categorie;
    std::vector<const Json*> plats;
};
std::vector<CategorieMontree> filtrerCarte(const Json& liste, const std::string& recherche);

// The sheet that creates a category at position `ordre`; it closes with true once created.
class FicheCategorie : public moteur::ElementAvecEtat {
public:
    FicheCategorie(std::string base, int ordre, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), base(std::move(base)), ordre(ordre) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base; // "/patron/<venue id>"
    int ordre;
};

} // namespace carte
