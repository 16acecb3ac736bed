// The sheet that fills the menu in one go: photos of a printed menu, a spreadsheet or CSV file, or
// a typed list are read by the server into a review that the owner corrects, keeps as a draft and
// imports. Answers true once an import added at least one dish.
#pragma once

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <string>

// `base`: the venue's owner path, "/patron/<venue id>".
QCoro::Task<bool> remplirCarte(moteur::Contexte& ctx, bool boutique, std::string base);

namespace carte {

// The sheet's content.
class RemplirCarte : public moteur::ElementAvecEtat {
public:
    RemplirCarte(std::string base, bool boutique, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), base(std::move(base)), boutique(boutique) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string base;
    bool boutique;
};

} // namespace carte
