// The ink header band of the staff screens: the screen's title and a subtitle on one line each,
// the member menu at the right, and optional tabs under them.
#pragma once

#include "moteur/elements/composants.h"

#include <string>

class Entete : public moteur::ElementSansEtat {
public:
    Entete(std::string titre, std::string sousTitre, moteur::PtrElement onglets = nullptr,
           moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), titre(std::move(titre)), sousTitre(std::move(sousTitre)),
          onglets(std::move(onglets)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    std::string titre;
    std::string sousTitre; // always shown, may be empty
    moteur::PtrElement onglets;
};
