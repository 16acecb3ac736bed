// A gallery of the waiter's screens against the demo venue — the floor, a table's detail with a
// line selected, the order dialog with a cart (a weighed line in it) — at r = 1 and 1.5, written as PNG under the build
// tree (galerie/salle-*.png) for a look by eye.
#include "commun/parcours.h"
#include "salle_essai.h"

#include "ecrans/serveur/ecran_serveur.h"

using namespace essai_salle;

GALERIE(SalleGalerie, Png) {
    for (const double r : {1.0, 1.5}) {
        Salle s({1280, 800}, r);
        s.connecter("m-koffi", "2345");
        s.montrer([](Contexte&) -> PtrElement { return cree<EcranServeur>(); });
        ASSERT_TRUE(s.attendre([&] { return s.t.parCle("table:t-2") != nullptr; }));
        const QString suffixe = r == 1 ? "1" : "1.5";
        auto enregistrer = [&](const char* nom) {
            s.t.avancer(400ms);
            const QString chemin = essai_kit::dossierGalerie() + QStringLiteral("/salle-%1-r%2.png").arg(nom, suffixe);
            EXPECT_TRUE(s.t.enregistrerPng(chemin)) << chemin.toStdString();
        };
        enregistrer("plan");

        s.taper("table:t-2");
        ASSERT_TRUE(s.attendre([&] { return s.t.parCle("ligne:l-graine-1") != nullptr; }));
        s.taper("ligne:l-graine-2");
        enregistrer("detail");

        s.taper("deselectionner");
        s.taper("commander");
        ASSERT_TRUE(s.attendre([&] { return s.t.parCle("plat:p-poulet") != nullptr; }));
        s.taper("plat:p-poulet");
        s.taper("plat:p-poulet");
        s.taper("plat:p-amiwo");
        s.taper("plat:p-porc");
        ASSERT_TRUE(s.attendreTexte("6\u202F000 F le kilo. Indiquez le poids pesé, en grammes."));
        s.t.ecrire("750");
        s.t.toucher(Qt::Key_Return);
        ASSERT_TRUE(s.attendreTexte("750 g · 4\u202F500 F"));
        enregistrer("commande");
        EXPECT_TRUE(s.t.erreurs.empty());
    }
}
