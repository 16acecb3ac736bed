// An owner page made of tabs: its header, its tab bar, and the body of the chosen tab for the open
// venue (nothing while no venue is open). The chosen tab is kept while the page is shown.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <string>
#include <vector>

namespace patron {

struct ChampsPageOnglets {
    std::string titre, sousTitre;
    std::vector<std::string> onglets;
    std::string cleOnglets; // the key of the tab bar
    bool pilules = false;   // rounded pills instead of tab buttons
    // The body of tab `i`, given the venue's path prefix under "/v1" (`cheminPatron(ouvert, "")`).
    std::function<moteur::PtrElement(int i, const std::string& base)> corps;
};

class PageOnglets : public moteur::ElementAvecEtat, public ChampsPageOnglets {
public:
    explicit PageOnglets(ChampsPageOnglets c, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsPageOnglets(std::move(c)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

} // namespace patron
