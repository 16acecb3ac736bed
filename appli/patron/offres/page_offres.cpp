/*
 * Builds the offers page as a three-tab PageOnglets. The tab builder receives the tab index and
 * the venue's base path and returns the matching list: timed offers, promo codes or the dish of
 * the day.
 */
#include "patron/offres/page_offres.h"

#include "etat/annonces.h"
#include "patron/page_onglets.h"

using namespace moteur;

namespace offres {
namespace {

class EtatPageOffres : public StateDe<PageOffres> {
public:
    PtrElement construire(Contexte&) override {
        return cree<patron::PageOnglets>(patron::ChampsPageOnglets{
            .titre = "Offres",
            .sousTitre = "Happy hour, prix du soir, codes promo : pour remplir les heures creuses.",
            .onglets = {"Prix par période", "Codes promo", "Plat du jour"},
            .cleOnglets = "onglets-offres",
            .corps = [](int onglet, const std::string& base) -> PtrElement {
                switch (onglet) {
                case 1:
                    return cree<Codes>(base, Cle("onglet-codes"));
                case 2:
                    return cree<PlatDuJour>(base, Cle("onglet-plat-du-jour"));
                // Tab 0 and any index outside 1 and 2 fall back to the timed offers.
                default:
                    return cree<Offres>(base, Cle("onglet-offres"));
                }
            }});
    }
};

} // namespace
} // namespace offres

std::unique_ptr<State> PageOffres::creerEtat() const {
    return std::make_unique<offres::EtatPageOffres>();
}
