// The empty state of a list or a panel: a title (and an optional line of text) centred in a dashed box.
#pragma once

#include "moteur/elements/composants.h"

#include <optional>
#include <string>

class Vide : public moteur::ElementSansEtat {
public:
    Vide(std::string titre, std::optional<std::string> texte = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), titre(std::move(titre)), texte(std::move(texte)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string titre;
    std::optional<std::string> texte;
};
