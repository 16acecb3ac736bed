// The owner page of what the venue really earns and what it buys, in four tabs: an estimated
// profit over a period, the margin of every dish with its recipe, purchase orders sent to
// suppliers by a chat link, and the suppliers. The server computes every figure and composes the
// orders' messages; the page chooses, shows and saves.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <cstdint>
#include <string>

class PageAchats : public moteur::ElementAvecEtat {
public:
    explicit PageAchats(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace achats {

// The first day asked for a period key ("7", "30", "mois") ending on `aujourdhui` (YYYY-MM-DD):
// "7" covers seven days including today.
std::string debutPeriode(const std::string& cle, const std::string& aujourdhui);

// The tone of a margin rate: 50 and more green, 30 to 49 waiting, 29 and less alert.
enum class TonMarge { vert, attente, alerte };
TonMarge tonMarge(std::int64_t taux);

// The tabs, given the venue's owner path "/patron/<venue id>".
class Benefice : public moteur::ElementAvecEtat {
public:
    explicit Benefice(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class MargesPlats : public moteur::ElementAvecEtat {
public:
    explicit MargesPlats(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class FicheRecette : public moteur::ElementAvecEtat {
public:
    FicheRecette(std::string base, std::string plat, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), base(std::move(base)), plat(std::move(plat)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base, plat;
};
class Bons : public moteur::ElementAvecEtat {
public:
    explicit Bons(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class FicheBon : public moteur::ElementAvecEtat {
public:
    explicit FicheBon(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class Fournisseurs : public moteur::ElementAvecEtat {
public:
    explicit Fournisseurs(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};
class FicheFournisseur : public moteur::ElementAvecEtat {
public:
    explicit FicheFournisseur(std::string base, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), base(std::move(base)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
};

} // namespace achats
