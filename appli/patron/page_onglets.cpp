/*
 * Keeps the chosen tab index of a PageOnglets and rebuilds the page from the owner session:
 * nothing while no venue is open, else the header, the pill or button tab bar, a 16 px gap and the
 * body that the element's corps returns for that tab and the venue's path.
 */
#include "patron/page_onglets.h"
#include "etat/patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"

#include "moteur/etat/surveillant.h"
#include "moteur/navigation/portee_etat.h"

#include <variant>

using namespace moteur;

namespace patron {

namespace {

class EtatPageOnglets : public StateDe<PageOnglets> {
public:
    int onglet = 0;

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return espace(0, 0);
            const PageOnglets& e = element();
            // The guard drops a tap that arrives after the state is gone; otherwise the index
            // changes inside modifier so the page rebuilds on the new tab.
            auto choisir = [g = garde(), this](int i) {
                if (g) modifier([&] { onglet = i; });
            };
            PtrElement barre =
                e.pilules ? PtrElement(cree<OngletsPilule>(e.onglets, onglet, choisir, Cle(e.cleOnglets)))
                          : PtrElement(cree<Onglets>(e.onglets, onglet, choisir, Cle(e.cleOnglets)));
            return pile({cree<EntetePatron>(ChampsEntetePatron{.titre = e.titre, .sousTitre = e.sousTitre}),
                         std::move(barre), espace(0, 16), e.corps(onglet, cheminPatron(*ouvert, ""))});
        });
    }
};

} // namespace

std::unique_ptr<State> PageOnglets::creerEtat() const {
    return std::make_unique<EtatPageOnglets>();
}

} // namespace patron
