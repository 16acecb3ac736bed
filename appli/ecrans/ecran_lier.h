// The pairing screen: staff type the 6-digit code made in the owner space, name the device, choose
// light mode, and pair; or the owner opens the owner space from here.
#pragma once

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

class EcranLier : public moteur::ElementAvecEtat {
public:
    // Gives the text to show when the pairing failed, nothing on success.
    using Lier = std::function<QCoro::Task<std::optional<std::string>>(std::string code, std::string nom,
                                                                     bool leger)>;
    // `raison`: why the device must be paired again, shown until the first try (empty: nothing).
    EcranLier(Lier lier, std::function<void()> ouvrirPatron, std::string raison = {}, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), lier(std::move(lier)), ouvrirPatron(std::move(ouvrirPatron)),
          raison(std::move(raison)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    Lier lier;
    std::function<void()> ouvrirPatron;
    std::string raison;
};
