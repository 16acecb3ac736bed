// The layer that draws the toasts of `annonces` above what it covers (or, with no content, on its own
// as the layer above every route): a column of toasts at the top of the screen that covers nothing
// below its last toast.
#pragma once

#include "ui/annonces.h"

#include "moteur/base/couleur.h"
#include "moteur/base/geometrie.h"
#include "moteur/elements/composants.h"

class CoucheAnnonces : public moteur::ElementAvecEtat {
public:
    explicit CoucheAnnonces(moteur::PtrElement contenu = nullptr, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), contenu(std::move(contenu)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    // Where the column goes on a screen `largeurEcran` wide under a top inset `hautEcran`:
    // left, top and width.
    struct Place {
        double gauche, haut, largeur;
    };
    static Place placer(double largeurEcran, double encartHaut);
    static constexpr double ecart = 14; // after every toast

    moteur::PtrElement contenu;
};

namespace kit {

// The drawing of one toast; a tap closes it.
class Bulle : public moteur::ElementSansEtat {
public:
    explicit Bulle(PtrAnnonce annonce, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), annonce(std::move(annonce)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return annonce->texte; }

    struct Aspect {
        moteur::Couleur fond, bordure, texte;
        const char* icone;
    };
    static Aspect aspect(TypeAnnonce type);

    PtrAnnonce annonce;
};

} // namespace kit
