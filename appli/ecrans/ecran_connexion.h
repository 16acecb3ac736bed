// The staff sign-in screen: a member picks their name, then types their 4-digit code; in locked
// mode it opens directly on the code of the member whose screen locked.
#pragma once

#include "noyau/modeles.h"

#include "moteur/elements/composants.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class EcranConnexion : public moteur::ElementAvecEtat {
public:
    // Gives the text to show under the pad, nothing on success.
    using Connecter = std::function<QCoro::Task<std::optional<std::string>>(Membre membre, std::string code)>;

    EcranConnexion(std::string nomEtablissement, std::string nomAppareil, std::vector<Membre> membres,
                   std::optional<Membre> verrouille, Connecter connecter,
                   std::function<QCoro::Task<>()> deconnecter, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), nomEtablissement(std::move(nomEtablissement)),
          nomAppareil(std::move(nomAppareil)), membres(std::move(membres)), verrouille(std::move(verrouille)),
          connecter(std::move(connecter)), deconnecter(std::move(deconnecter)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::string nomEtablissement, nomAppareil;
    std::vector<Membre> membres;
    std::optional<Membre> verrouille;
    Connecter connecter;
    std::function<QCoro::Task<>()> deconnecter; // completes once the member is signed out
};

// One member's tile in the list: avatar, name and role; announced as a button named by the member.
class _Tuile : public moteur::ElementAvecEtat {
public:
    _Tuile(Membre membre, std::function<void()> choisir, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), membre(std::move(membre)), choisir(std::move(choisir)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return membre.nom(); }
    Membre membre;
    std::function<void()> choisir;
};
