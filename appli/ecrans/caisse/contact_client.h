// The takeaway customer's contact in the register's bill panel (call, chat with a prefilled
// confirmation, messages), the phone-number rule of click-to-chat links, and the selectable card
// of the register's lists.
#pragma once

#include "noyau/liens.h"
#include "moteur/elements/composants.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>


class ContactClient : public moteur::ElementSansEtat {
public:
    ContactClient(std::string prenom, std::string telephone, std::string etablissement, std::string reference,
                  bool aConfirmer, std::function<void()> onMessages, int64_t messagesALire, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), prenom(std::move(prenom)), telephone(std::move(telephone)),
          etablissement(std::move(etablissement)), reference(std::move(reference)), aConfirmer(aConfirmer),
          onMessages(std::move(onMessages)), messagesALire(messagesALire) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    std::string prenom, telephone, etablissement, reference;
    bool aConfirmer;
    std::function<void()> onMessages; // none hides the messages button
    int64_t messagesALire;
};

// A white card of the register's lists, outlined and shadowed in ink when selected; one button.
class CarteDeListe : public moteur::ElementSansEtat {
public:
    CarteDeListe(bool choisie, std::function<void()> onTap, moteur::PtrElement principal,
                 moteur::PtrElement fin, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), choisie(choisie), onTap(std::move(onTap)),
          principal(std::move(principal)), fin(std::move(fin)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    bool choisie;
    std::function<void()> onTap;
    moteur::PtrElement principal, fin;
};
