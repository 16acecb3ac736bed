// The root navigator: dialogs with typed results, back, sheets and their scrim, blocking barriers,
// anchored popup menus, the overlay, vetoes, and what a closed route leaves behind (nothing).
#include "../outils.h"
#include "moteur/animation/controleur.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/integration/vue.h"
#include "moteur/navigation/modales.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

// A screen whose every tap is counted, under a root navigator.
struct EcranNavigation {
    // An 800 by 600 view, so the centred cards and pixel checks below use its middle at (400,
    // 300).
    Testeur t{{800, 600}};
    int tapesPage = 0;
    // `dessus` becomes the navigator's second argument, which is drawn above the routes.
    explicit EcranNavigation(PtrElement dessus = nullptr) {
        t.monter(
            cree<Navigateur>(tape(boite(800, 600, 0xFFFFFFFF, "page"), [this] { ++tapesPage; }), dessus));
    }
    // The page's context is what every route in these tests is opened from.
    Contexte& ctx() { return *t.parCle("page"); }
};

// A centred card; a tap on it closes its route with `valeur`.
Route::Constructeur carteNavigation(int valeur, std::function<void()> apres = {}) {
    // The route is looked up at build time and captured, so the tap can close it with `valeur`;
    // `apres` runs just after the close call returns.
    return [valeur, apres](Contexte&) -> PtrElement {
        return cree<Centrer>(cree<Constructeur>([valeur, apres](Contexte& ctx) -> PtrElement {
            Route* route = Route::de(ctx);
            return tape(boite(200, 100, 0xFFD12F2F, "carte"), [route, valeur, apres] {
                route->fermer(valeur);
                if (apres) apres();
            });
        }));
    };
}

TEST(NavigationDialogue, ClosesWithAValueThatArrivesAfterThePop) {
    EcranNavigation e;
    bool finiPendantFermeture = true;
    std::shared_ptr<ResultatRoute<int>> r;
    // `r` is assigned before any tap can run the callback, which reads it through the reference
    // capture.
    r = e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), carteNavigation(42, [&] { finiPendantFermeture = r->fini; })));
    ASSERT_EQ(e.t.routes().size(), 1u);
    // The dialog fades in from zero opacity, so on its first frame the page still shows through as
    // white.
    EXPECT_EQ(e.t.pixelLogique(400, 300), QColor(Qt::white)); // fading in from nothing
    e.t.avancer(200ms);
    EXPECT_EQ(e.t.pixelLogique(400, 300), QColor(0xD1, 0x2F, 0x2F));

    e.t.taper(e.t.parCle("carte"));
    // At the moment the close call returns, the opener's result is not yet finished; it arrives
    // during the same tap's processing.
    EXPECT_FALSE(finiPendantFermeture);
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, 42);
    EXPECT_TRUE(e.t.routes().empty());
    // The card stays mounted while fading out, but no longer takes taps: the second tap reaches
    // the page.
    EXPECT_NE(e.t.parCle("carte"), nullptr); // fading out, deaf to taps
    e.t.taper(e.t.parCle("carte"));
    EXPECT_EQ(e.tapesPage, 1);
    e.t.avancer(200ms);
    EXPECT_EQ(e.t.parCle("carte"), nullptr);
    // Once the fade has ended no further frame is requested.
    EXPECT_FALSE(e.t.vue().imageDemandee());
    EXPECT_TRUE(e.t.erreurs.empty());
}

TEST(NavigationDialogue, BackClosesTheTopOneWithNothing) {
    EcranNavigation e;
    auto premier = e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), carteNavigation(1)));
    auto second = e.t.suivre(ouvrirDialogueRoute<std::string>(e.ctx(), carteNavigation(2)));
    e.t.avancer(200ms);
    ASSERT_EQ(e.t.routes().size(), 2u);

    // Back closes the newest dialog with no value and leaves the one below it open.
    EXPECT_TRUE(e.t.revenir());
    EXPECT_TRUE(second->fini);
    EXPECT_EQ(second->valeur, std::nullopt);
    EXPECT_FALSE(premier->fini);
    EXPECT_TRUE(e.t.revenir());
    EXPECT_TRUE(premier->fini);
    EXPECT_EQ(premier->valeur, std::nullopt);
    // With no route left, back is not handled.
    EXPECT_FALSE(e.t.revenir()); // nothing left: back belongs to the system
    EXPECT_FALSE(e.t.navigateur()->peutRevenir());

    // A value of another type than the opener's is nothing too.
    auto autre = e.t.suivre(ouvrirDialogueRoute<std::string>(e.ctx(), carteNavigation(3)));
    e.t.avancer(200ms);
    e.t.taper(e.t.parCle("carte"));
    EXPECT_TRUE(autre->fini);
    EXPECT_EQ(autre->valeur, std::nullopt);
}

TEST(NavigationBarriere, ATransparentBarrierBlocksTapsBelow) {
    EcranNavigation e;
    auto r = e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), carteNavigation(1)));
    e.t.avancer(200ms);
    // A tap outside the card neither reaches the page nor closes the dialog.
    e.t.taper(Decalage{20, 20});
    EXPECT_EQ(e.tapesPage, 0);
    EXPECT_EQ(e.t.routes().size(), 1u);
    EXPECT_FALSE(r->fini);
    EXPECT_EQ(e.t.pixelLogique(20, 20), QColor(Qt::white)); // and paints nothing
}

// What assistive tools see of the barriers: a scrim that closes its route is a button named as the route
// says, pressed as a tap on it; a barrier that only blocks taps is not exposed.
TEST(NavigationBarriere, OnlyABarrierThatClosesIsAButton) {
    EcranNavigation e;
    auto dialogue = e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), carteNavigation(1)));
    e.t.avancer(200ms);
    // The dialog's barrier only blocks taps, so no "Fermer" button is exposed for it.
    EXPECT_EQ(e.t.semantique().parNom("Fermer"), nullptr);
    EXPECT_TRUE(e.t.revenir());
    EXPECT_TRUE(dialogue->fini);
    e.t.avancer(200ms);

    auto page = [](Contexte&) -> PtrElement {
        return cree<Aligner>(Alignement::basCentre(), boite(800, 200, 0xFFF3F5FB, "feuille"));
    };
    // A sheet's scrim closes its route, so it is exposed as a button named "Fermer".
    auto feuille = e.t.suivre(ouvrirFeuilleRoute<bool>(e.ctx(), page));
    EntreeSemantique* fermer = e.t.semantique().parNom("Fermer");
    ASSERT_NE(fermer, nullptr);
    EXPECT_EQ(fermer->infos().role, RoleSemantique::bouton);
    // Pressing it through semantics acts as a tap on the scrim and closes the sheet without
    // reaching the page.
    fermer->appuyer();
    e.t.pomper();
    EXPECT_TRUE(feuille->fini);
    EXPECT_EQ(e.tapesPage, 0);
    EXPECT_TRUE(e.t.erreurs.empty());
}

TEST(NavigationFeuille, ShownAtOnceAndDismissedByItsScrim) {
    EcranNavigation e;
    auto page = [](Contexte&) -> PtrElement {
        return cree<Aligner>(Alignement::basCentre(), boite(800, 200, 0xFFF3F5FB, "feuille"));
    };
    // A sheet is shown at once, with no fade-in.
    auto r = e.t.suivre(ouvrirFeuilleRoute<bool>(e.ctx(), page));
    EXPECT_NE(e.t.parCle("feuille"), nullptr);
    // Ink at 50 % over white.
    const QColor voile = e.t.pixelLogique(20, 20);
    // Half ink over white: (0x10 + 255) / 2 = 135.5, hence the tolerance of 1.
    EXPECT_NEAR(voile.red(), (0x10 + 255) / 2, 1);
    EXPECT_NEAR(voile.blue(), (0x4F + 255) / 2, 1);

    e.t.taper(Decalage{400, 500}); // on the sheet
    EXPECT_FALSE(r->fini);
    e.t.taper(Decalage{20, 20}); // on the scrim
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    // The scrim removes the sheet at once, with no closing fade.
    EXPECT_EQ(e.t.parCle("feuille"), nullptr); // no transition
    EXPECT_EQ(e.t.pixelLogique(20, 20), QColor(Qt::white));
    EXPECT_EQ(e.tapesPage, 0);
}

TEST(NavigationVeto, MaybePopAsksTheTopRoute) {
    EcranNavigation e;
    bool permis = false;
    int questions = 0;
    auto route = routeFeuille(carteNavigation(7));
    // Counts each time the route is asked whether it may close and answers with `permis`.
    route->peutFermer = [&] {
        ++questions;
        return permis;
    };
    auto r = e.t.suivre(ouvrirRoute<int>(e.ctx(), route));
    EXPECT_TRUE(e.t.navigateur()->peutRevenir());
    // Back reports itself handled even though the route refused to close.
    EXPECT_TRUE(e.t.revenir());  // handled, refused
    e.t.taper(Decalage{20, 20}); // the scrim asks too
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(route->ouverte());
    EXPECT_FALSE(r->fini);

    // Closing with a value skips `peutFermer`, so the veto does not block it.
    e.t.taper(e.t.parCle("carte")); // a close with a value is never refused
    EXPECT_EQ(r->valeur, 7);

    auto r2 = e.t.suivre(ouvrirRoute<int>(e.ctx(), [&] {
        auto autre = routeFeuille(carteNavigation(8));
        autre->peutFermer = [&] { return permis; };
        return autre;
    }()));
    // Now the veto allows it, so back closes the second route with no value.
    permis = true;
    EXPECT_TRUE(e.t.revenir());
    EXPECT_TRUE(r2->fini);
    EXPECT_EQ(r2->valeur, std::nullopt);
}

// An anchor rect, a width rule and the rect the menu is expected to get.
struct CasMenu {
    const char* nom;
    Rect ancre;
    LargeurMenu largeur;
    Rect attendu;
};

TEST(NavigationMenu, AnchoredAndKeptOnScreen) {
    // The 60 by 100 menu starts at the anchor's top-left and is at least the minimum width wide.
    // At the lower right, x 500 is the anchor's right edge 720 minus the width 220, and y 492
    // leaves 8 below the menu's 100 above the 600 bottom. An exact width is placed 8 from the
    // edges and capped at 800 - 2 × 8 = 784.
    const CasMenu cas[] = {
        {"à gauche, largeur minimale", Rect::bords(100, 50, 140, 90), {220, {}}, {100, 50, 220, 100}},
        {"sous un avatar à droite", Rect::bords(560, 68, 780, 600), {220, {}}, {560, 68, 220, 100}},
        {"contenu plus large que le minimum", Rect::bords(100, 50, 140, 90), {40, {}}, {100, 50, 60, 100}},
        {"ramené dans l’écran en bas", Rect::bords(700, 580, 720, 600), {220, {}}, {500, 492, 220, 100}},
        {"largeur exacte au bord", Rect::bords(0, 0, 40, 40), {0, 300.0}, {8, 8, 300, 100}},
        {"largeur exacte plus grande que l’écran", Rect::bords(0, 0, 40, 40), {0, 1000.0}, {8, 8, 784, 100}},
    };
    // Each case runs on a fresh screen and is named in any failure.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EcranNavigation e;
        auto r = e.t.suivre(ouvrirMenu<std::string>(e.ctx(), c.ancre, c.largeur, [](Contexte&) -> PtrElement {
            return cree<Constructeur>([](Contexte& ctx) -> PtrElement {
                Route* route = Route::de(ctx);
                return tape(boite(60, 100, 0xFF10204F, "menu"),
                            [route] { route->fermer(std::string("stock")); });
            });
        }));
        e.t.avancer(200ms);
        EXPECT_EQ(e.t.rectDe(e.t.parCle("menu")), c.attendu);
        e.t.taper(e.t.parCle("menu"));
        EXPECT_EQ(r->valeur, "stock");
    }

    EcranNavigation e;
    auto r = e.t.suivre(ouvrirMenu<std::string>(e.ctx(), Rect::bords(100, 50, 140, 90), {220, {}},
                                                [](Contexte&) { return boite(60, 100); }));
    e.t.avancer(200ms);
    // A tap outside the menu closes it with no value and does not reach the page.
    e.t.taper(Decalage{600, 500}); // outside: dismissed
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    EXPECT_EQ(e.tapesPage, 0);
}

TEST(NavigationSuperposition, EntriesAndTheTopLayerLieAboveDialogs) {
    // The green box passed as `dessus` lies above the full-screen red dialog.
    EcranNavigation e(cree<Positionne>(Bords{.gauche = 0, .haut = 0}, boite(50, 50, 0xFF00AA00, "annonces")));
    auto r =
        e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), [](Contexte&) { return boite(800, 600, 0xFFD12F2F); }));
    e.t.avancer(200ms);
    EXPECT_EQ(e.t.pixelLogique(400, 300), QColor(0xD1, 0x2F, 0x2F));
    EXPECT_EQ(e.t.pixelLogique(10, 10), QColor(0x00, 0xAA, 0x00));

    int tapes = 0;
    auto entree = std::make_shared<EntreeSuperposition>([&](Contexte&) -> PtrElement {
        return cree<Positionne>(Bords{.gauche = 350, .haut = 250},
                                tape(boite(100, 100, 0xFF1F4FD1, "entree"), [&] { ++tapes; }));
    });
    // An entry inserted into the navigator lies above the dialog too, and takes taps there,
    // without adding a route.
    e.t.navigateur()->inserer(entree);
    e.t.pomper();
    EXPECT_EQ(e.t.pixelLogique(400, 300), QColor(0x1F, 0x4F, 0xD1));
    e.t.taper(Decalage{400, 300});
    EXPECT_EQ(tapes, 1);
    EXPECT_EQ(e.t.routes().size(), 1u);

    // Removing the entry shows the dialog again once the queue is pumped.
    entree->retirer();
    e.t.pomper();
    EXPECT_FALSE(entree->inseree());
    EXPECT_EQ(e.t.pixelLogique(400, 300), QColor(0xD1, 0x2F, 0x2F));
}

// A page that keeps a periodic timer, a one-shot timer and a running animation.
class Occupee : public ElementAvecEtat {
public:
    // Keeps a pointer to the caller's counter so the state can reach it.
    Occupee(int& coups) : coups(&coups) {}
    std::unique_ptr<State> creerEtat() const override;
    int* coups;
};
class EtatOccupee : public StateDe<Occupee> {
public:
    // A ten-second animation, so the ticker is still running when the route closes.
    EtatOccupee() : m_c(10s) {}
    void initialiser() override {
        int* coups = element().coups;
        // Repeating, one-shot and animation callbacks all bump the same counter, so any one left
        // alive after the route closes would show up.
        chaque(10ms, [coups] { ++*coups; });
        apres(400ms, [coups] { ++*coups; });
        m_a = m_c.ecouter([coups] { ++*coups; });
        m_c.enAvant();
    }
    PtrElement construire(Contexte&) override { return boite(100, 100, 0xFF1F4FD1, "occupee"); }
    ControleurAnimation m_c;
    Abonnement m_a;
};
std::unique_ptr<State> Occupee::creerEtat() const {
    return std::make_unique<EtatOccupee>();
}

TEST(NavigationLiberation, AClosedRouteLeavesNoTimerOrTickerBehind) {
    EcranNavigation e;
    int coups = 0;
    auto r = e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), [&](Contexte&) { return cree<Occupee>(coups); }));
    // At 100 ms the periodic timer and the animation have already fired.
    e.t.avancer(100ms);
    EXPECT_GT(coups, 0);
    e.t.revenir();
    // The 200 ms fade-out ends with the page unmounted.
    e.t.avancer(200ms); // faded out and unmounted
    ASSERT_EQ(e.t.parCle("occupee"), nullptr);
    const int avant = coups;
    // Two seconds more: the 400 ms one-shot would have fired by now had it been left behind.
    e.t.avancer(2s);
    EXPECT_EQ(coups, avant);
    // The clock must have no timer left waiting.
    EXPECT_EQ(e.t.horloge().enAttente(), 0u);
    EXPECT_TRUE(r->fini);
}

// Counts how often its state is made and disposed.
struct Vies {
    // Counts how often the state is set up and disposed.
    int initialisations = 0, liberations = 0;
};
class Compte : public ElementAvecEtat {
public:
    explicit Compte(Vies* vies) : vies(vies) {}
    std::unique_ptr<State> creerEtat() const override;
    Vies* vies;
};
class EtatCompte : public StateDe<Compte> {
public:
    void initialiser() override { ++element().vies->initialisations; }
    void liberer() override { ++element().vies->liberations; }
    PtrElement construire(Contexte&) override { return cree<Centrer>(boite(100, 100, 0xFF1F4FD1, "compte")); }
};
std::unique_ptr<State> Compte::creerEtat() const {
    return std::make_unique<EtatCompte>();
}

TEST(NavigationLiberation, AClosingDialogKeepsItsPageAsItIsUntilItHasFadedOut) {
    EcranNavigation e;
    Vies vies;
    auto r = e.t.suivre(ouvrirDialogueRoute<int>(e.ctx(), [&](Contexte&) { return cree<Compte>(&vies); }));
    e.t.avancer(200ms);
    e.t.revenir();
    // 48 ms into the fade-out the page is still mounted.
    e.t.avancer(48ms);
    ASSERT_NE(e.t.parCle("compte"), nullptr); // still fading out
    // The mounted page keeps the same state: it is neither rebuilt nor disposed while it fades.
    EXPECT_EQ(vies.initialisations, 1);       // the same page, not a new one
    EXPECT_EQ(vies.liberations, 0);
    e.t.avancer(200ms);
    EXPECT_EQ(e.t.parCle("compte"), nullptr);
    EXPECT_EQ(vies.initialisations, 1);
    EXPECT_EQ(vies.liberations, 1);
    EXPECT_TRUE(r->fini);
}

// Destroying the screen, and the navigator with it, finishes the pending result with no value.
TEST(NavigationLiberation, OpenersOfADisposedNavigatorHearNothing) {
    auto t = std::make_unique<EcranNavigation>();
    auto r = t->t.suivre(ouvrirDialogueRoute<int>(t->ctx(), carteNavigation(1)));
    t.reset();
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
}

} // namespace

namespace {

TEST(NavigationDialogue, ClosedBeforeItsFirstFrameItNeverShows) {
    EcranNavigation e;
    auto route = routeDialogue(carteNavigation(1));
    // The route is opened, but its task is not followed yet.
    auto tache = ouvrirRoute<int>(e.ctx(), route);
    // Closing before the first frame still succeeds, and the value 5 is what the opener gets.
    EXPECT_TRUE(route->fermer(5));
    auto r = e.t.suivre(std::move(tache));
    EXPECT_EQ(r->valeur, 5);
    // The route never paints, and after pumping it is not mounted.
    EXPECT_EQ(e.t.pixelLogique(400, 300), QColor(Qt::white));
    e.t.pomper();
    EXPECT_EQ(e.t.parCle("carte"), nullptr);
    EXPECT_FALSE(e.t.vue().imageDemandee());
}

} // namespace

#include "moteur/saisie/focus_elements.h"

namespace {

TEST(NavigationFocus, EscapeClosesTheTopRouteWhichGivesTheFocusBack) {
    Testeur t{{800, 600}};
    NoeudFocus champ;
    auto page = cree<Focus>(boite(800, 600, 0xFFFFFFFF, "page"), &champ);
    t.monter(cree<Navigateur>(page));
    // The field must hold the focus before the dialog opens so that its return can be checked.
    champ.demanderFocus();
    t.pomper();
    ASSERT_TRUE(champ.aLeFocus());

    auto r = t.suivre(ouvrirDialogueRoute<int>(*t.parCle("page"), carteNavigation(1)));
    t.avancer(200ms);
    // The dialog's route takes the focus from the page's field.
    EXPECT_FALSE(champ.aLeFocus()); // the route's scope took it

    // Escape closes the top route with no value.
    EXPECT_TRUE(t.toucher(Qt::Key_Escape));
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    t.avancer(200ms);
    // The field has the focus again once the dialog has faded out.
    EXPECT_TRUE(champ.aLeFocus());
    EXPECT_FALSE(t.toucher(Qt::Key_Escape)); // nothing open: not handled
    EXPECT_TRUE(t.erreurs.empty());
}

} // namespace
