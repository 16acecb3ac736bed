// Catching the system back action: a detail laid over a screen closes before anything else, a
// route opened above the screen closes before the screen's detail, and an inactive or removed
// interception lets back go on.
#include "../outils.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/pile.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/interception_retour.h"
#include "moteur/navigation/modales.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

// A list whose row opens a detail laid over it; back closes the detail.
class ListeDetail : public ElementAvecEtat {
public:
    explicit ListeDetail(std::string prefixe, int* retours = nullptr, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), prefixe(std::move(prefixe)), retours(retours) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string prefixe;
    int* retours;
};

class EtatListeDetail : public StateDe<ListeDetail> {
public:
    bool detail = false;
    PtrElement construire(Contexte&) override {
        const std::string& p = element().prefixe;
        Enfants couches{tape(boite(300, 200, 0xFFFFFFFF, Cle(p + "ligne")),
                             [this] { modifier([&] { detail = true; }); })};
        if (detail) couches.push_back(boite(300, 200, 0xFF1F4FD1, Cle(p + "detail")));
        return cree<InterceptionRetour>(
            detail,
            [this] {
                if (element().retours) ++*element().retours;
                modifier([&] { detail = false; });
            },
            cree<Pile>(std::move(couches)));
    }
};

std::unique_ptr<State> ListeDetail::creerEtat() const {
    return std::make_unique<EtatListeDetail>();
}

TEST(InterceptionRetour, TheDetailClosesFirstThenBackBelongsToTheSystem) {
    Testeur t{{800, 600}};
    int retours = 0;
    t.monter(cree<Navigateur>(cree<ListeDetail>("page-", &retours)));
    EXPECT_FALSE(t.toucher(Qt::Key_Escape)); // nothing laid over the screen: the system's

    t.taper(t.parCle("page-ligne"));
    ASSERT_NE(t.parCle("page-detail"), nullptr);
    EXPECT_TRUE(t.toucher(Qt::Key_Escape));
    EXPECT_EQ(t.parCle("page-detail"), nullptr);
    EXPECT_EQ(retours, 1);
    EXPECT_FALSE(t.toucher(Qt::Key_Escape));
    EXPECT_EQ(retours, 1);
    EXPECT_TRUE(t.erreurs.empty());
}

// Back goes to the top layer: a dialog above the screen closes before the screen's own detail, and
// a detail inside the dialog closes before the dialog.
TEST(InterceptionRetour, TheTopLayerIsAskedFirst) {
    Testeur t{{800, 600}};
    int retoursPage = 0, retoursDialogue = 0;
    t.monter(cree<Navigateur>(cree<ListeDetail>("page-", &retoursPage)));
    t.taper(t.parCle("page-ligne"));
    auto r = t.suivre(ouvrirDialogueRoute<int>(*t.parCle("page-ligne"), [&](Contexte&) -> PtrElement {
        return cree<Centrer>(cree<ListeDetail>("dialogue-", &retoursDialogue));
    }));
    t.avancer(200ms);
    t.taper(t.parCle("dialogue-ligne"));
    ASSERT_NE(t.parCle("dialogue-detail"), nullptr);

    EXPECT_TRUE(t.revenir()); // the dialog's detail
    EXPECT_EQ(retoursDialogue, 1);
    EXPECT_FALSE(r->fini);
    EXPECT_TRUE(t.revenir()); // the dialog
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    EXPECT_EQ(retoursPage, 0);
    EXPECT_NE(t.parCle("page-detail"), nullptr);
    t.avancer(200ms);
    EXPECT_TRUE(t.revenir()); // the screen's detail
    EXPECT_EQ(retoursPage, 1);
    EXPECT_FALSE(t.revenir());
    EXPECT_EQ(retoursDialogue, 1);
    EXPECT_TRUE(t.erreurs.empty());
}

// Nested details: the innermost (newest) closes first; a removed interception is never asked again.
TEST(InterceptionRetour, NewestFirstAndGoneWithItsElement) {
    Testeur t{{800, 600}};
    std::vector<std::string> ordre;
    auto arbre = [&](bool interieur) {
        PtrElement dedans = boite(100, 100, 0xFF1F4FD1, Cle("dedans"));
        if (interieur)
            dedans = cree<InterceptionRetour>(
                true, [&] { ordre.push_back("interieur"); }, dedans);
        return cree<Navigateur>(cree<InterceptionRetour>(
            true, [&] { ordre.push_back("exterieur"); }, cree<Centrer>(dedans)));
    };
    t.monter(arbre(true));
    EXPECT_TRUE(t.revenir());
    t.monter(arbre(false));
    EXPECT_TRUE(t.revenir());
    EXPECT_EQ(ordre, (std::vector<std::string>{"interieur", "exterieur"}));
    EXPECT_TRUE(t.erreurs.empty());
}

} // namespace
