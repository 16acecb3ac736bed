// The owner page of the stock back office, in four tabs: the products (the one list the owner
// edits here), the movements of a period, the inventory counts and the bar check of a day.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <optional>
#include <string>

class PageStock : public moteur::ElementAvecEtat {
public:
    explicit PageStock(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace stock {

// "+3" for 1 or more, the plain integer otherwise.
std::string signe(std::int64_t n);

// The products tab, given the venue's owner path "/patron/<venue id>".
class Produits : public moteur::ElementAvecEtat {
public:
    explicit Produits(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};

// The sheet of a product (null: a new one); it closes with true once saved.
class FicheProduit : public moteur::ElementAvecEtat {
public:
    FicheProduit(std::string base, Json produit, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), base(std::move(base)), produit(std::move(produit)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
    Json produit;
};

// The three reading tabs.
class Mouvements : public moteur::ElementAvecEtat {
public:
    explicit Mouvements(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class Inventaires : public moteur::ElementSansEtat {
public:
    explicit Inventaires(std::string base, moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)), base(std::move(base)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string base;
};
class ControleBar : public moteur::ElementAvecEtat {
public:
    explicit ControleBar(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};

// A header cell of the stock tables: bold grey 13 px, 8 px above and below, `droite` px free.
moteur::PtrElement th(const std::string& texte, double droite = 0);

} // namespace stock
