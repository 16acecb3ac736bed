// A gallery of the register against the demo venue — the register with a table bill chosen, the
// payment dialog in each of its modes, the cash-out of an advance, the blind closing — at r = 1 and
// 1.5, written as PNG under the build tree (galerie/caisse-*.png) for a look by eye.
#include "commun/parcours.h"
#include "../serveur/salle_essai.h"

#include "ecrans/caisse/ecran_caisse.h"

using namespace essai_salle;

GALERIE(CaisseGalerie, Png) {
    // Each shot is taken at scale factors 1 and 1.5, and the suffix in the file name is "1" or
    // "1.5".
    for (const double r : {1.0, 1.5}) {
        Salle s({1280, 900}, r, "caisse", [](essai::ServeurFactice& serveur) {
            // Seeds an open register for m-awa with a 5 000 F float, so the register screen opens
            // on bills rather than on an opening form.
            serveur.lieu().etat()["caisses"].push_back({{"id", "caisse-awa"},
                                                        {"type", "caisse"},
                                                        {"membre", "m-awa"},
                                                        {"statut", "ouverte"},
                                                        {"ouverte_le", "2026-12-14T08:00:00Z"},
                                                        {"fond_declare", 5000},
                                                        {"depenses", 0}});
        });
        s.connecter("m-awa", "1234");
        s.montrer([](Contexte&) -> PtrElement { return cree<EcranCaisse>(false, VueCaisse::additions); });
        const QString suffixe = r == 1 ? "1" : "1.5";
        // Advances the test clock by 400 ms before each capture. It writes
        // caisse-<name>-r<suffix>.png into the gallery folder and reports the path when saving
        // fails.
        auto enregistrer = [&](const char* nom) {
            s.t.avancer(400ms);
            const QString chemin = essai_kit::dossierGalerie() + QStringLiteral("/caisse-%1-r%2.png").arg(nom, suffixe);
            EXPECT_TRUE(s.t.enregistrerPng(chemin)) << chemin.toStdString();
        };
        ASSERT_TRUE(s.attendreTexte("À encaisser (5)"));
        s.taper("addition:s-graine-2");
        ASSERT_TRUE(s.attendreTexte("2 × Bière 65 cl"));
        enregistrer("registre");

        s.taper("encaisser-addition");
        ASSERT_TRUE(s.attendreTexte("Encaisser · Table 2"));
        enregistrer("encaisser-tout");
        // Each payment mode is chosen by its visible label and captured in turn within the same
        // dialog.
        for (const auto& [mode, nom] : {std::pair{"Parts égales", "encaisser-parts"}, std::pair{"Ses plats", "encaisser-plats"},
                                        std::pair{"Montant libre", "encaisser-libre"}}) {
            s.taperTexte(mode);
            enregistrer(nom);
        }
        // Escape closes the dialog, and the wait ensures it is gone before the next button is
        // tapped.
        s.t.toucher(Qt::Key_Escape);
        ASSERT_TRUE(s.attendre([&] { return !s.affiche("Encaisser · Table 2"); }));

        s.taper("sortie-caisse");
        ASSERT_TRUE(s.attendre([&] { return s.affiche("Avance à l’équipe"); }));
        s.taperTexte("Avance à l’équipe");
        ASSERT_TRUE(s.attendre([&] { return s.affiche("Pour qui"); }));
        enregistrer("sortie");
        s.t.toucher(Qt::Key_Escape);
        ASSERT_TRUE(s.attendre([&] { return !s.affiche("Avance à l’équipe"); }));

        s.taper("cloturer");
        ASSERT_TRUE(s.attendre([&] { return s.t.parCle("valider-comptage") != nullptr; }));
        enregistrer("cloture");
        // The whole walk, at each scale, must leave no error recorded by the test harness.
        EXPECT_TRUE(s.t.erreurs.empty());
    }
}
