// A gallery of the staff modules against the demo venue — each module's main screen and its form —
// at r = 1 and 1.5, written as PNG under the build tree (galerie/modules-*.png) for a look by eye.
#include "commun/parcours.h"
#include "modules_essai.h"

#include "appli/ui/kit_essai.h"
#include "ecrans/modules/livraisons.h"
#include "ecrans/modules/pointage.h"
#include "ecrans/modules/reception.h"
#include "ecrans/modules/reservations.h"
#include "ecrans/stock/stock.h"

using namespace essai_modules;

namespace {

// One ratio and half of the modules per test, so that each stays well within the test time limit.
void galerie(const double r, const bool premiers) {
    {
        Modules m;
        // Replaces the 1280×1600 at ratio 1 set by `Modules`, so each picture is 1280×900 at the
        // ratio under test.
        m.t.definirGeometrie({1280, 900}, r);
        m.connecter("m-koffi", "1357");
        // The delivery is recorded before any module opens, so the deliveries list has the card
        // `livraison:l-galerie` to show and the form has the courier `m-awa` to offer.
        m.serveur.lieu().appliquer(Json{{"type", "livraison.preparer"},
                                        {"auteur", "m-koffi"},
                                        {"donnees",
                                         {{"livraison", "l-galerie"},
                                          {"commande", "c-graine-e"},
                                          {"adresse", "Rue 12, maison bleue"},
                                          {"quartier", "Cadjehoun"},
                                          {"telephone_client", "+22997001122"},
                                          {"livreur", "m-awa"},
                                          {"note", "Sonner deux fois"}}}});
        // Only two ratios are used: 1 gives "1" and any other value "1.5", so r = 1.5 writes for
        // example `modules-stock-r1.5.png`.
        const QString suffixe = r == 1 ? "1" : "1.5";
        const auto enregistrer = [&](const char* nom) {
            // The test clock moves 400 ms before each capture, so what was just opened, tapped or
            // typed has settled in the picture.
            m.t.avancer(std::chrono::milliseconds(400));
            const QString chemin =
                essai_kit::dossierGalerie() + QStringLiteral("/modules-%1-r%2.png").arg(nom, suffixe);
            // EXPECT rather than ASSERT: a write that fails is reported with its path, and the
            // remaining screens are still captured.
            EXPECT_TRUE(m.t.enregistrerPng(chemin)) << chemin.toStdString();
        };
        const auto fermer = [&] {
            // Routes are popped until only the test screen is left, with one second after each
            // pop, as `fermee` does, so the closing fade has ended before the next module opens.
            while (m.t.routes().size() > 1) {
                m.t.revenir();
                m.t.avancer(std::chrono::seconds(1));
            }
        };

        if (premiers) {
            m.ouvrir([](Contexte& ctx) { return ouvrirPointage(ctx); });
            ASSERT_TRUE(m.voirCle("pointage:m-koffi"));
            enregistrer("pointage");
            m.taperCle("pointage:m-koffi");
            ASSERT_TRUE(m.voirCle("code-pointage"));
            // Only two digits are typed, so the form is pictured with its code half entered and
            // its clocking buttons not yet active.
            m.saisir("code-pointage", "13");
            enregistrer("pointage-code");
            fermer();

            m.ouvrir([](Contexte& ctx) { return ouvrirReservations(ctx); });
            ASSERT_TRUE(m.voirCle("reservation:r-graine-1"));
            enregistrer("reservations");
            m.taperCle("nouvelle");
            ASSERT_TRUE(m.voirCle("table:t-4"));
            m.saisir("nom-client", "Sènan");
            m.saisir("heure", "19:30");
            m.taperCle("table:t-4");
            enregistrer("reservation-fiche");
            fermer();

            m.ouvrir([](Contexte& ctx) { return ouvrirLivraisons(ctx); });
            ASSERT_TRUE(m.voirCle("livraison:l-galerie"));
            enregistrer("livraisons");
            fermer();
            // The form is opened directly for the order the delivery at the top was prepared for.
            m.ouvrir([](Contexte& ctx) {
                return ouvrirPreparerLivraison(ctx, "c-graine-e", "Commande E-91 · Afi");
            });
            ASSERT_TRUE(m.voirCle("livreur:m-awa"));
            m.saisir("adresse", "Rue 12, maison bleue");
            enregistrer("livraison-fiche");
            fermer();
            return;
        }

        m.ouvrir([](Contexte& ctx) { return ouvrirReception(ctx); });
        ASSERT_TRUE(m.voirCle("recu:s-biere"));
        enregistrer("reception");
        // A purchase order is opened and an amount paid is typed, so the picture shows a filled
        // order rather than an empty one.
        m.taperCle("bon:bc-graine-1");
        m.saisir("paye:s-biere", "7000");
        enregistrer("reception-bon");
        fermer();

        m.ouvrir([](Contexte& ctx) { return ouvrirStock(ctx); });
        ASSERT_TRUE(m.voirCle("perte:s-biere"));
        enregistrer("stock");
        m.taperCle("perte:s-biere");
        ASSERT_TRUE(m.voirCle("quantite"));
        m.saisir("quantite", "2");
        enregistrer("stock-perte");
        fermer();
        EXPECT_TRUE(m.t.erreurs.empty());
    }
}

} // namespace

GALERIE(ModulesGalerie, PngR1) {
    galerie(1.0, true);
    galerie(1.0, false);
}

GALERIE(ModulesGalerie, PngR15Personnel) {
    galerie(1.5, true);
}

GALERIE(ModulesGalerie, PngR15Stock) {
    galerie(1.5, false);
}
