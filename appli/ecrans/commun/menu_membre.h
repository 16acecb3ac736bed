// The signed-in member's round avatar at the right of the staff header: it opens a menu with the
// member's name and role, the staff modules the member may open, the printers, the owner space, and
// the two ways to leave the device (lock the screen, sign out).
#pragma once

#include "moteur/elements/composants.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MenuMembre : public moteur::ElementAvecEtat {
public:
    // `onStock` replaces the default opening of the stock module (the register bar passes its own).
    explicit MenuMembre(std::function<void()> onStock = nullptr, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), onStock(std::move(onStock)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::function<void()> onStock;

    // One entry of the menu: the value it answers, its label and its icon's strokes.
    struct Entree {
        std::string valeur;
        std::string libelle;
        const char* icone;
        bool operator==(const Entree&) const = default;
    };
    // What the device offers and who the member is.
    struct Offre {
        std::string role;
        bool boutique = false;
        bool modules = true;
        bool impression = true;
        bool patron = true;
        int64_t aLire = 0; // unread customer messages
    };
    // The entries offered, in the menu's order.
    static std::vector<Entree> entrees(const Offre& offre);
    // Whether the messages entry is offered (only then are the conversations read).
    static bool messagesProposes(const Offre& offre);
};
