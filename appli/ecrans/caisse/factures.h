// The day's paid bills at the register and the normalized invoice of the chosen one: asked for the
// customer, followed while the tax service certifies it, printed, or cancelled by a credit note.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The key of a paid bill: its session, else its order, else "".
std::string cleAddition(const Json& addition);

// The paid bills, one card each; "Chargement…" while the first read runs.
class ListeReglees : public moteur::ElementSansEtat {
public:
    ListeReglees(std::optional<std::vector<Json>> additions, bool chargement, std::optional<std::string> choisie,
                 std::function<void(const Json&)> onChoisir, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), additions(std::move(additions)), chargement(chargement),
          choisie(std::move(choisie)), onChoisir(std::move(onChoisir)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    std::optional<std::vector<Json>> additions;
    bool chargement;
    std::optional<std::string> choisie;
    std::function<void(const Json&)> onChoisir;
};

// The invoice panel of one paid bill: its invoice's state and actions, or the request form.
class PanneauFacture : public moteur::ElementAvecEtat {
public:
    explicit PanneauFacture(Json addition, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), addition(std::move(addition)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    Json addition;
};

namespace factures {
// The data of "facture.demander": the new invoice's id, the bill ("session", else "commande"),
// then the customer's non-empty details when there is one.
Json demande(const std::string& id, const Json& addition, const std::string& nom, const std::string& ifu,
             const std::string& contact);
// Empty, or exactly 13 digits.
bool ifuValide(const std::string& ifu);
} // namespace factures
