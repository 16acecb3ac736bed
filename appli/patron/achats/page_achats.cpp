/*
 * Builds the purchasing page as a tabbed page with four labels. The page supplies the selected
 * index and the venue's base path, and the body callback turns them into that tab's element, each
 * with its own key.
 */
#include "patron/achats/page_achats.h"

#include "etat/annonces.h"
#include "patron/page_onglets.h"

#include <memory>

using namespace moteur;

namespace achats {
namespace {

class EtatPageAchats : public StateDe<PageAchats> {
public:
    PtrElement construire(Contexte&) override {
        return cree<patron::PageOnglets>(patron::ChampsPageOnglets{
            .titre = "Achats et marges",
            .sousTitre = "Ce que vous gagnez vraiment, plat par plat, et vos commandes aux fournisseurs.",
            .onglets = {"Bénéfice", "Marges", "Bons de commande", "Fournisseurs"},
            .cleOnglets = "onglets-achats",
            .corps = [](int onglet, const std::string& base) -> PtrElement {
                // Index 0, and any index outside 1 to 3, falls to the default: the profit tab.
                switch (onglet) {
                case 1:
                    return cree<MargesPlats>(base, Cle("onglet-marges"));
                case 2:
                    return cree<Bons>(base, Cle("onglet-bons"));
                case 3:
                    return cree<Fournisseurs>(base, Cle("onglet-fournisseurs"));
                default:
                    return cree<Benefice>(base, Cle("onglet-benefice"));
                }
            }});
    }
};

} // namespace
} // namespace achats

std::unique_ptr<State> PageAchats::creerEtat() const {
    return std::make_unique<achats::EtatPageAchats>();
}
