// One action at a time on a control: a second tap (even before the screen is built again) starts
// nothing while the first action runs; the control works again once it ends, also after a failure,
// which goes to the screen's container (an error toast where the application handles it as such);
// a screen gone meanwhile is left alone.
#include "ecrans/commun/occupation.h"
#include "etat/annonces.h"

#include "moteur/elements/disposition.h"
#include "moteur/essai/testeur.h"
#include "moteur/etat/attente.h"
#include "moteur/etat/conteneur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

#include <gtest/gtest.h>

using namespace moteur;

namespace {

struct BancOccupation {
    Testeur t{{400, 300}};
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    const Annonces annonces = annoncesDe(conteneur);
    Occupation* occupation = nullptr;
    int debuts = 0;
    std::unique_ptr<Attente<bool>> fin; // true: the action fails
    std::function<void()> surTape;      // the control's handler, as the last build gave it

    // As the application does: what reaches the container is an error toast.
    BancOccupation() { conteneur.poserGestionnaireErreur(erreursEnAnnonces(annonces)); }
    ~BancOccupation() { t.monter(cree<BoiteTaillee>(0.0, 0.0)); }

    QCoro::Task<> action() {
        ++debuts;
        fin = std::make_unique<Attente<bool>>();
        Attente<bool>* attente = fin.get();
        if (co_await *attente) throw std::runtime_error("panne");
    }

    void monter() {
        t.monter(cree<PorteeEtat>(conteneur, cree<AvecOccupation>([this](Contexte&, Occupation& o) -> PtrElement {
            occupation = &o;
            surTape = o.sur([this] { return action(); });
            return cree<BoiteTaillee>(100.0, 50.0, tape(cree<BoiteTaillee>(100.0, 50.0), surTape),
                                      Cle(o.active() ? "occupe" : "libre"));
        })));
    }
};

TEST(Occupation, UneSeuleActionALaFoisJusquASaFin) {
    BancOccupation b;
    b.monter();
    const std::function<void()> premier = b.surTape;
    premier();
    premier(); // the same handler, before any new build: inert
    EXPECT_EQ(b.debuts, 1);
    b.t.pomper();
    ASSERT_NE(b.t.parCle("occupe"), nullptr); // the screen was built again to show it
    b.t.taper(b.t.parCle("occupe"));
    EXPECT_EQ(b.debuts, 1);

    b.fin->tenir(false);
    b.t.pomper();
    EXPECT_FALSE(b.occupation->active());
    ASSERT_NE(b.t.parCle("libre"), nullptr);
    b.t.taper(b.t.parCle("libre"));
    EXPECT_EQ(b.debuts, 2);

    // A failure: an error toast, and the control works again.
    b.fin->tenir(true);
    b.t.pomper();
    ASSERT_EQ(b.annonces.liste().size(), 1u);
    EXPECT_EQ(b.annonces.liste().front()->type, TypeAnnonce::erreur);
    EXPECT_EQ(b.annonces.liste().front()->texte, "Une erreur est survenue.");
    EXPECT_FALSE(b.occupation->active());
    premier();
    EXPECT_EQ(b.debuts, 3);
    b.fin->tenir(false);
    EXPECT_TRUE(b.t.erreurs.empty());
}

TEST(Occupation, UnEcranPartiPendantLActionNEstPlusTouche) {
    BancOccupation b;
    b.monter();
    b.surTape();
    ASSERT_EQ(b.debuts, 1);
    b.t.monter(cree<BoiteTaillee>(0.0, 0.0)); // the screen goes, its guard with it
    b.fin->tenir(false);
    b.t.pomper();
    EXPECT_TRUE(b.t.erreurs.empty());
    EXPECT_TRUE(b.annonces.liste().empty());
}

} // namespace
