// A gallery of the staff header with its tabs, the offline banner under it and the member menu
// open, written as PNG under the build tree (galerie/entete-*.png) for a look by eye.
#include "commun/parcours.h"
#include "entete_essai.h"

#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/entete.h"
#include "ui/onglets.h"

#include "moteur/elements/flex.h"

using namespace essai_entete;
using namespace std::chrono_literals;

GALERIE(EnteteGalerie, Png) {
    for (const double r : {1.0, 1.5}) {
        Ecran e({1024, 700}, r);
        e.monter([](Contexte&) -> PtrElement {
            using Paires = std::vector<std::pair<int, std::string>>;
            return cree<Colonne>(
                Enfants{cree<Entete>("Service", "Awa Koffi · Caisse 1",
                                     cree<Onglets<int>>(
                                         Paires{{1, "Salle"}, {2, "À emporter"}, {3, "Alertes (2)"}}, 1,
                                         [](const int&) {}, true)),
                        cree<Bandeau>()});
        });
        e.pret("caisse", false, false);
        e.connecter("Awa Koffi", "patron");
        e.enLigne(false);
        e.t.taper(e.t.parCle("menu-membre"));
        e.t.avancer(300ms);
        const QString chemin =
            essai_kit::dossierGalerie() + QStringLiteral("/entete-r%1.png").arg(r == 1 ? "1" : "1.5");
        EXPECT_TRUE(e.t.enregistrerPng(chemin)) << chemin.toStdString();
        EXPECT_TRUE(e.t.erreurs.empty());
    }
}
