// The layer that draws toasts above what it covers (or, with no content, on its own as the layer
// above every route): a column of toasts at the top of the screen that covers nothing below its last
// toast. It draws the toasts it is given; a tap on one hands its number to `fermer`.
#pragma once

#include "moteur/base/couleur.h"
#include "moteur/base/geometrie.h"
#include "moteur/elements/composants.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

enum class TonBulle { succes, info, attention, erreur };

// What one toast shows; `numero` tells two toasts apart (it keys the toast's drawing).
struct BulleAnnonce {
    TonBulle ton;
    std::string texte;
    uint64_t numero = 0;
};

} // namespace kit

class CoucheAnnonces : public moteur::ElementSansEtat {
public:
    CoucheAnnonces(std::vector<kit::BulleAnnonce> bulles, std::function<void(uint64_t numero)> fermer,
                   moteur::PtrElement contenu = nullptr, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), bulles(std::move(bulles)), fermer(std::move(fermer)),
          contenu(std::move(contenu)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // Where the column goes on a screen `largeurEcran` wide under a top inset `hautEcran`:
    // left, top and width.
    struct Place {
        double gauche, haut, largeur;
    };
    static Place placer(double largeurEcran, double encartHaut);
    static constexpr double ecart = 14; // after every toast

    std::vector<kit::BulleAnnonce> bulles; // newest first
    std::function<void(uint64_t numero)> fermer;
    moteur::PtrElement contenu;
};

namespace kit {

// The drawing of one toast; a tap closes it.
class Bulle : public moteur::ElementSansEtat {
public:
    Bulle(BulleAnnonce annonce, std::function<void()> fermer, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), annonce(std::move(annonce)), fermer(std::move(fermer)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return annonce.texte; }

    struct Aspect {
        moteur::Couleur fond, bordure, texte;
        const char* icone;
    };
    static Aspect aspect(TonBulle ton);

    BulleAnnonce annonce;
    std::function<void()> fermer;
};

} // namespace kit
