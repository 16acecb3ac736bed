// The screens shown around start-up: the error screen with its retry button, and the screen of a
// device paired as the venue's relay box, which only offers to pair it otherwise.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <string>

class EcranErreur : public moteur::ElementSansEtat {
public:
    EcranErreur(std::string message, std::function<void()> reessayer, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), message(std::move(message)), reessayer(std::move(reessayer)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string message;
    std::function<void()> reessayer;
};

class EcranRelais : public moteur::ElementSansEtat {
public:
    EcranRelais(std::string nomAppareil, std::string nomEtablissement, std::function<void()> lierAutrement,
                moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), nomAppareil(std::move(nomAppareil)),
          nomEtablissement(std::move(nomEtablissement)), lierAutrement(std::move(lierAutrement)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string nomAppareil, nomEtablissement;
    std::function<void()> lierAutrement;
};
