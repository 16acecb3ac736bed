// The toasts of the state container above, drawn by the kit's toast layer over `contenu` (or, with
// no content, on their own as the layer above every route). A tap on a toast closes it.
#pragma once

#include "moteur/elements/composants.h"

class AnnoncesAffichees : public moteur::ElementAvecEtat {
public:
    explicit AnnoncesAffichees(moteur::PtrElement contenu = nullptr, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), contenu(std::move(contenu)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    moteur::PtrElement contenu;
};
