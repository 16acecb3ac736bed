// The loyalty link against the demo venue: first activation through an existing commerce and its
// code with limited tries, cut and switched on again, and the activity figures.
#include "commun/parcours.h"
#include "../page_essai.h"

#include "patron/clients/page_fidelite.h"
#include "patron/kit/elements.h"
#include "ui/bouton.h"

using namespace essai_patron;
using namespace moteur;
using essai::Script;

namespace {

TEST(Fidelite, EssaisRestants) {
    EXPECT_EQ(fidelite::messageEssais("Code incorrect.", 1), "Code incorrect. (1 essai restant)");
    EXPECT_EQ(fidelite::messageEssais("Code incorrect.", 2), "Code incorrect. (2 essais restants)");
    EXPECT_EQ(fidelite::messageEssais("Code incorrect.", 0), "Code incorrect. (0 essai restant)");
    EXPECT_EQ(fidelite::messageEssais("Code incorrect.", std::nullopt), "Code incorrect.");
}

class PageFideliteEssai : public PageEssai {
protected:
    PageFideliteEssai() : PageEssai({1280, 1400}) {}
    // Runs a link button's action (a toast may lie over it on screen).
    void lien(const std::string& libelle) {
        // It is inert until the action before it has ended (the owner session reloaded).
        b.attendreQue([&] {
            b.t.pomper();
            for (Noeud* n : b.t.tousParType<patron::BoutonLien>()) {
                const auto& l = dynamic_cast<const patron::BoutonLien&>(n->element());
                if (l.libelle == libelle && l.onTap) return true;
            }
            return false;
        });
        for (Noeud* n : b.t.tousParType<patron::BoutonLien>()) {
            const auto& l = dynamic_cast<const patron::BoutonLien&>(n->element());
            if (l.libelle != libelle) continue;
            ASSERT_TRUE(l.onTap) << libelle;
            l.onTap();
            b.t.pomper();
            return;
        }
        FAIL() << libelle;
    }
    Json dernierCorps() {
        const auto r = b.serveur.requetes("POST", "/v1/patron/etab-essai/fidelite");
        return r.empty() ? Json() : r.back().json();
    }

};

TEST_F(PageFideliteEssai, ActiverEnReliantUnCommerceAvecSonCode) {
    b.monter(cree<PageFidelite>());
    ASSERT_TRUE(voit("Activer Zimo Fidélité"));
    EXPECT_TRUE(b.t.parTexte("Un clic relie votre caisse à Zimo Fidélité. Vous recevez par SMS, au +229 97 00 00 00, "
                             "le code de votre espace Zimo Fidélité."));
    presser("fidelite:activer");
    ASSERT_TRUE(voit("Vous êtes déjà sur Zimo Fidélité"));
    EXPECT_EQ(dernierCorps(), (Json{{"action", "activer"}, {"forcer_nouveau", false}}));
    // The first commerce has two sites: the site must be chosen before linking.
    ASSERT_TRUE(b.t.parCle("liaison:site"));
    presser("liaison:demander");
    ASSERT_TRUE(toast("Code envoyé à r•••@exemple.bj."));
    EXPECT_EQ(dernierCorps(), (Json{{"action", "demander_code"}, {"commerce", "zc-maquis"}}));
    ASSERT_TRUE(voit("Code envoyé à r•••@exemple.bj, valable 15 minutes."));
    saisir("liaison:code", "12345");
    EXPECT_FALSE(actif("liaison:relier"));
    saisir("liaison:code", "1234567");
    EXPECT_EQ(b.t.texteDe(b.t.parCle("liaison:code")), "123456"); // no seventh digit
    EXPECT_FALSE(actif("liaison:relier"));                        // no site yet
    taper("liaison:site");
    taper("option:zs-fidjrosse");
    EXPECT_TRUE(actif("liaison:relier"));

    // Wrong codes count down the tries.
    const std::pair<const char*, const char*> essais[] = {{"111111", "Code incorrect. (2 essais restants)"},
                                                          {"222222", "Code incorrect. (1 essai restant)"}};
    for (const auto& [code, message] : essais) {
        saisir("liaison:code", code);
        presser("liaison:relier");
        ASSERT_TRUE(toast(message)) << code;
        b.t.pomper();
    }
    EXPECT_TRUE(b.t.parCle("liaison:relier")); // the sheet stays open

    // Another commerce goes back to the first step; it has one site, sent as none.
    taper("liaison:commerce");
    taper("option:zc-boutique");
    EXPECT_TRUE(b.t.parCle("liaison:demander"));
    EXPECT_FALSE(b.t.parCle("liaison:site"));
    presser("liaison:demander");
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("liaison:code") != nullptr;
    }));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("liaison:code")), "");
    saisir("liaison:code", "123456");
    presser("liaison:relier");
    ASSERT_TRUE(toast("Commerce relié : vos clients gardent leurs points."));
    EXPECT_EQ(dernierCorps(), (Json{{"action", "relier"}, {"commerce", "zc-boutique"}, {"code", "123456"}}));
    ASSERT_TRUE(voit("Couper Zimo Fidélité"));
    EXPECT_TRUE(b.t.parTexte("Actif"));
    EXPECT_TRUE(b.t.parTexte("1 envoi en attente : il partira dès que Zimo Fidélité répondra. Rien n’est perdu."));
    EXPECT_TRUE(b.t.parTexte("clients ont pris des points (30 j)"));

    // Cut, then switched on again without the link sheet.
    lien("Couper Zimo Fidélité");
    ASSERT_TRUE(voit("Couper"));
    b.t.taper(b.t.parTexte("Couper"));
    ASSERT_TRUE(toast("Zimo Fidélité est coupé."));
    ASSERT_TRUE(voit("Réactiver Zimo Fidélité"));
    EXPECT_TRUE(b.t.parTexte("Zimo Fidélité est coupé. Réactivez-le : vos clients retrouvent leurs points tels qu’ils étaient."));
    // The venue's devices no longer offer points, until the link is on again.
    const auto enCaisse = [&] { return b.serveur.lieu().etat()["configuration"]["etablissement"].value("fidelite", false); };
    EXPECT_FALSE(enCaisse());
    presser("fidelite:activer");
    ASSERT_TRUE(voit("Couper Zimo Fidélité"));
    EXPECT_TRUE(enCaisse());
    EXPECT_TRUE(toast("Zimo Fidélité est actif. Vous recevez par SMS votre code pour choisir vos récompenses sur espace.zimo.bj."));
    // The page showed the answers; the reading was made once.
    EXPECT_EQ(b.serveur.requetes("GET", "/v1/patron/etab-essai/fidelite").size(), 1u);
}

TEST_F(PageFideliteEssai, NouveauCommerceEtReponseQuiNEstPasUnObjet) {
    b.monter(cree<PageFidelite>());
    ASSERT_TRUE(voit("Activer Zimo Fidélité"));
    presser("fidelite:activer");
    ASSERT_TRUE(voit("C’est un autre commerce : en créer un nouveau"));
    lien("C’est un autre commerce : en créer un nouveau");
    ASSERT_TRUE(voit("Couper Zimo Fidélité"));
    EXPECT_EQ(dernierCorps(), (Json{{"action", "activer"}, {"forcer_nouveau", true}}));
    EXPECT_EQ(std::count(vues.begin(), vues.end(), "Commerce relié : vos clients gardent leurs points."), 0);

    // An answer that is not a status leaves the status shown as it was.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/fidelite", Script::json(200, Json::array({1, 2})));
    lien("Couper Zimo Fidélité");
    ASSERT_TRUE(voit("Couper"));
    b.t.taper(b.t.parTexte("Couper"));
    ASSERT_TRUE(toast("Zimo Fidélité est coupé."));
    b.t.pomper();
    EXPECT_TRUE(b.t.parTexte("Couper Zimo Fidélité"));
    EXPECT_FALSE(b.t.parTexte("Activer Zimo Fidélité"));
}

TEST_F(PageFideliteEssai, LeGerantNeVoitQueLAvis) {
    b.conteneur->lancer(b.patron().choisirEtablissement("etab-boutique"));
    b.t.pomper();
    b.monter(cree<PageFidelite>());
    ASSERT_TRUE(voit("Seul le patron active Zimo Fidélité et choisit les récompenses."));
    EXPECT_TRUE(b.serveur.requetes("GET", "/v1/patron/etab-boutique/fidelite").empty());
}

GALERIE_F(PageFideliteEssai, Galerie) {
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1000}}, std::pair{"etroite", Taille{390, 1500}}}) {
        b.t.definirGeometrie(taille, 1);
        b.serveur.lieu().etat().erase("lien_fidelite");
        b.monter(cree<PageFidelite>());
        ASSERT_TRUE(voit("Activer Zimo Fidélité"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-fidelite-" + nom + ".png");
        presser("fidelite:activer");
        ASSERT_TRUE(voit("Vous êtes déjà sur Zimo Fidélité"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-fidelite-liaison-" + nom + ".png");
        lien("C’est un autre commerce : en créer un nouveau");
        ASSERT_TRUE(voit("Couper Zimo Fidélité"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-fidelite-actif-" + nom + ".png");
        b.monter(cree<BoiteTaillee>(0.0, 0.0));
    }
}

} // namespace
