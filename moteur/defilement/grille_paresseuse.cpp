#include "moteur/defilement/grille_paresseuse.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/vide.h"

#include <algorithm>

namespace moteur {

PtrElement GrilleParesseuse::construire(Contexte&) const {
    const int n = std::max(1, colonnes);
    const int total = std::max(0, nombre);
    const int rangees = (total + n - 1) / n;
    // The builders outlive this element in the list's node: they hold what they need by value.
    const auto cases = constructeur;
    const double e = espace;
    const bool etire = etirer;
    auto liste = std::make_shared<ListeParesseuse>(rangees, [=](Contexte& ctx, int r) -> PtrElement {
        Enfants enfants;
        for (int i = r * n; i < r * n + n; ++i) {
            if (i > r * n) enfants.push_back(cree<BoiteTaillee>(e, std::nullopt));
            PtrElement c = i < total && cases ? cases(ctx, i) : nullptr;
            enfants.push_back(cree<Etendu>(c ? std::move(c) : cree<Vide>()));
        }
        auto ligne = std::make_shared<Flex>(Axe::horizontal, std::move(enfants));
        ligne->transversal = etire ? AlignementTransversal::etirer : AlignementTransversal::debut;
        return etire ? PtrElement(cree<HauteurIntrinseque>(ligne)) : PtrElement(ligne);
    });
    // Rows have no key: one kept beyond the view is asked again only where a row was built before.
    liste->cleItem = [](int) { return Cle(); };
    liste->espacement = espace;
    liste->marge = marge;
    return liste;
}

} // namespace moteur
