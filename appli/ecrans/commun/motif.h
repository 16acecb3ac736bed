// The reason that goes with a cancellation, a correction or a refusal: one dialog with suggested
// reasons, a free field and a validating button; and its quick-choice chip, used on its own elsewhere.
#pragma once

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A white chip holding a short text; the whole chip is one button.
class Suggestion : public moteur::ElementSansEtat {
public:
    Suggestion(std::string texte, std::function<void()> onTap, double hauteurMin = 44, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), texte(std::move(texte)), onTap(std::move(onTap)),
          hauteurMin(hauteurMin) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return texte; }

    std::string texte;
    std::function<void()> onTap;
    double hauteurMin;
};

// Opens the reason dialog; gives the trimmed, non-empty reason, or nothing when the dialog was closed
// without validating.
QCoro::Task<std::optional<std::string>> demanderMotif(moteur::Contexte& ctx,
                                                      std::vector<std::string> suggestions, std::string titre,
                                                      std::optional<std::string> description = std::nullopt,
                                                      std::string libelle = "Valider");
