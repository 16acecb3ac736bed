// The router in the element tree: the root navigator showing, at the bottom, the page of the
// router's current location; a change of location replaces the page and closes the open routes.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/routeur/routeur.h"

namespace moteur {

class VueRouteur : public ElementAvecEtat {
public:
    using Pages = std::function<PtrElement(Contexte&, const std::string& emplacement)>;
    // `routeur` (not owned) must outlive the view; `dessus` is drawn above every route (toasts).
    VueRouteur(Routeur& routeur, Pages pages, PtrElement dessus = nullptr, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), routeur(&routeur), pages(std::move(pages)),
          dessus(std::move(dessus)) {}
    std::unique_ptr<State> creerEtat() const override;
    Routeur* routeur;
    Pages pages;
    PtrElement dessus;
};

} // namespace moteur
