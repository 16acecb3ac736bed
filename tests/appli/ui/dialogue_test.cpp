// Stacked dialogs: the card's width and height limits, its centring on whole device pixels at every
// ratio, the one scrim that darkens with every dialog on top, closing (cross, back, a value), taps
// outside, and the live description.
#include "kit_essai.h"
#include "outils_kit.h"
#include "ui/accroche.h"
#include "ui/dialogue.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/elements/texte.h"
#include "moteur/texte/polices.h"

#include <QFontMetricsF>
#include "moteur/elements/flex.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"

using namespace essai_kit;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

const QColor fondCarte = qc(0xFFF3F5FB);

struct Ecran {
    Testeur t;
    int tapesPage = 0;
    explicit Ecran(Taille taille = {1280, 800}, double r = 1) : t(taille, r) {
        chargerPolices();
        t.monter(cree<Navigateur>(cree<Constructeur>(
            [this](Contexte&) -> PtrElement {
                return tape(boite({.couleur = 0xFFFFFFFF}), [this] { ++tapesPage; });
            },
            "page")));
    }
    Contexte& ctx() { return *t.parCle("page"); }
    // The card of the n-th open dialog (its snapping root is exactly the card).
    Rect carte(size_t n = 0) {
        auto racines = t.tousParType<RacineAccroche>();
        return n < racines.size() ? t.rectDe(racines[n]) : Rect{};
    }
};

// Content of a fixed size, keyed so that tests can find it and open from it.
ContenuDialogue bloc(double l, double h, std::string cle = "contenu") {
    return [=](Contexte&) -> PtrElement { return cree<BoiteTaillee>(l, h, nullptr, Cle(cle)); };
}

// Ink at opacity a over white.
QColor voileSurBlanc(double a) {
    const int alpha = int(std::lround(a * 255));
    auto m = [&](int c) { return int(std::lround(255 + (c - 255) * alpha / 255.0)); };
    return QColor(m(0x10), m(0x20), m(0x4F));
}

} // namespace

TEST(KitDialogue, WidthFollowsTheScreenUpToItsLimit) {
    struct Cas {
        double w;
        bool large;
        double attendu;
    };
    const Cas cas[] = {{400, false, 376}, {400, true, 376},  {1280, false, 440},
                       {1280, true, 720}, {464, false, 440}, {700, true, 676}};
    for (const Cas& c : cas) {
        Ecran e({c.w, 700}, 1.5);
        e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(50, 50), "Titre", {.large = c.large}));
        e.t.avancer(300ms);
        EXPECT_DOUBLE_EQ(e.carte().largeur, c.attendu) << c.w << (c.large ? " large" : "");
    }
}

// The card's centre is the device pixel nearest the screen's centre, and its edges are painted on
// whole device pixels (no blended column or row at any of its four sides), at every ratio, on screens
// of odd logical or device size. The card is 160 high and 440 or 376 wide: half of it is a whole
// number of device pixels at every ratio checked.
TEST(KitDialogue, CentredOnWholeDevicePixels) {
    const Taille ecrans[] = {{1366, 768}, {1281, 801}, {1001, 701}, {801, 601}, {400, 700}};
    for (const double r : ratios)
        for (const Taille ecran : ecrans) {
            SCOPED_TRACE(testing::Message() << ecran.largeur << "×" << ecran.hauteur << " à r = " << r);
            Ecran e(ecran, r);
            e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(10, 64), "Titre"));
            e.t.avancer(300ms);
            const double w = std::min(440.0, ecran.largeur - 24);
            const double sx = px(ecran.largeur / 2, r) / r, sy = px(ecran.hauteur / 2, r) / r;
            const Rect c = e.carte();
            EXPECT_NEAR(c.largeur, w, 1e-9);
            EXPECT_NEAR(c.hauteur, 160, 1e-9);
            EXPECT_NEAR(c.centre().dx, sx, 1e-9);
            EXPECT_NEAR(c.centre().dy, sy, 1e-9);
            auto* racine = dynamic_cast<RenduRacineAccroche*>(e.t.renduDe(e.t.parType<RacineAccroche>()));
            ASSERT_NE(racine, nullptr);
            EXPECT_NEAR(racine->reste().dx, ecran.largeur / 2 - sx, 1e-9);
            EXPECT_NEAR(racine->reste().dy, ecran.hauteur / 2 - sy, 1e-9);

            // The painted card, found by its colour along the middle row and column: each edge is
            // within one device pixel of the laid-out one, with no blended pixel on either side, and
            // the painted size is the laid-out size exactly.
            const int my = int(std::lround(sy * r)), mx = int(std::lround(sx * r));
            auto carteEn = [&](int x, int y) { return proche(e.t.pixel(x, y), fondCarte, 1); };
            int g = int(std::lround(c.gauche() * r)) - 2, h = int(std::lround(c.haut() * r)) - 2;
            while (!carteEn(g, my) && g < mx)
                ++g;
            while (!carteEn(mx, h) && h < my)
                ++h;
            int d = g, b = h;
            while (carteEn(d, my))
                ++d;
            while (carteEn(mx, b))
                ++b;
            EXPECT_LE(std::abs(g - c.gauche() * r), 1.0 + 1e-9);
            EXPECT_LE(std::abs(h - c.haut() * r), 1.0 + 1e-9);
            EXPECT_NEAR(d - g, w * r, 1e-9);
            EXPECT_NEAR(b - h, 160 * r, 1e-9);
            // Just outside: the scrim (with a faint shadow), the same as two pixels further out.
            EXPECT_TRUE(proche(e.t.pixel(g - 1, my), e.t.pixel(g - 3, my), 3));
            EXPECT_TRUE(proche(e.t.pixel(d, my), e.t.pixel(d + 2, my), 3));
            EXPECT_TRUE(proche(e.t.pixel(mx, h - 1), e.t.pixel(mx, h - 3), 3));
            EXPECT_LT(e.t.pixel(g - 1, my).red(), 160);

            // Title at the padding's corner, the close button in the top-right one.
            const Rect titre = e.t.rectDe(e.t.parTexte("Titre"));
            EXPECT_NEAR(titre.gauche(), c.gauche() + 20, 1e-9);
            const Rect fermer = e.t.rectDe(e.t.parTexte("Fermer"));
            EXPECT_NEAR(fermer.droite(), c.droite() - 20, 1e-9);
            EXPECT_NEAR(fermer.haut(), c.haut() + 20, 1e-9);
            EXPECT_DOUBLE_EQ(fermer.largeur, 44);
            // The content under the 44-px header row and a 12-px gap.
            EXPECT_NEAR(e.t.rectDe(e.t.parCle("contenu")).haut(), c.haut() + 20 + 44 + 12, 1e-9);
            EXPECT_TRUE(e.t.erreurs.empty());
        }
}

TEST(KitDialogue, TallContentScrollsInsideAtMostTheScreenLessTwentyFour) {
    Ecran e({800, 400}, 1.25);
    e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 900), "Long"));
    e.t.avancer(300ms);
    const Rect c = e.carte();
    EXPECT_DOUBLE_EQ(c.hauteur, 376);
    EXPECT_DOUBLE_EQ(c.haut(), 12);
    const double avant = e.t.rectDe(e.t.parTexte("Long")).haut();
    e.t.molette(c.centre(), Decalage{0, 200});
    EXPECT_LT(e.t.rectDe(e.t.parTexte("Long")).haut(), avant - 100);
}

TEST(KitDialogue, OneScrimDarkerWithEveryDialogStacked) {
    Ecran e;
    auto premier = e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 40, "un"), "Premier"));
    e.t.avancer(300ms);
    EXPECT_TRUE(proche(e.t.pixelLogique(10, 10), voileSurBlanc(0.5), 1));

    auto second = e.t.suivre(ouvrirDialogue<int>(*e.t.parCle("un"), bloc(100, 40, "deux"), "Second"));
    e.t.avancer(300ms);
    EXPECT_TRUE(proche(e.t.pixelLogique(10, 10), voileSurBlanc(0.75), 1));
    // The first card stays undimmed under the second's transparent barrier.
    const Rect c1 = e.carte(0);
    EXPECT_TRUE(proche(e.t.pixelLogique(c1.gauche() + 5, c1.centre().dy), fondCarte, 1));

    auto troisieme = e.t.suivre(ouvrirDialogue<int>(*e.t.parCle("deux"), bloc(100, 40, "trois"), "Trois"));
    e.t.avancer(300ms);
    EXPECT_TRUE(proche(e.t.pixelLogique(10, 10), voileSurBlanc(0.875), 1));

    e.t.revenir();
    e.t.avancer(300ms);
    e.t.revenir();
    e.t.avancer(300ms);
    EXPECT_TRUE(second->fini);
    EXPECT_FALSE(premier->fini);
    EXPECT_TRUE(proche(e.t.pixelLogique(10, 10), voileSurBlanc(0.5), 1));

    e.t.revenir();
    e.t.avancer(300ms);
    EXPECT_TRUE(proche(e.t.pixelLogique(10, 10), QColor(255, 255, 255), 0));
    EXPECT_TRUE(kit::RegistreDialogues::duProcessus().ouverts().empty());
}

// When the oldest dialog closes under another, the next oldest paints the scrim.
TEST(KitDialogue, TheNextOldestTakesTheScrimOver) {
    Ecran e;
    auto premier = e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 40, "un"), "Premier"));
    e.t.avancer(300ms);
    auto second = e.t.suivre(ouvrirDialogue<int>(*e.t.parCle("un"), bloc(100, 40, "deux"), "Second"));
    e.t.avancer(300ms);
    ASSERT_TRUE(e.t.routes().front()->fermer(std::any(1)));
    e.t.pomper();
    e.t.avancer(300ms);
    EXPECT_EQ(premier->valeur, 1);
    EXPECT_EQ(e.t.tousParType<kit::PileDialogue>().size(), 1u);
    EXPECT_EQ(kit::RegistreDialogues::duProcessus().ouverts().size(), 1u);
    EXPECT_TRUE(proche(e.t.pixelLogique(10, 10), voileSurBlanc(0.5), 1));
    EXPECT_FALSE(second->fini);
}

TEST(KitDialogue, ClosingWithTheCrossBackOrAValue) {
    Ecran e;
    // A tap outside the card changes nothing.
    auto r = e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 40), "Titre"));
    e.t.avancer(300ms);
    e.t.taper(Decalage{10, 10});
    EXPECT_FALSE(r->fini);
    EXPECT_EQ(e.tapesPage, 0);
    EXPECT_EQ(e.t.routes().size(), 1u);
    e.t.taper(e.t.parTexte("Fermer"));
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    e.t.avancer(300ms);

    // Escape is the system back action.
    r = e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 40), "Titre"));
    e.t.avancer(300ms);
    e.t.toucher(Qt::Key_Escape);
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    e.t.avancer(300ms);

    // The content closes with a value of the opener's type.
    auto choix = e.t.suivre(
        ouvrirDialogue<std::string>(e.ctx(),
                                    [](Contexte& ctx) -> PtrElement {
                                        return tape(cree<BoiteTaillee>(100.0, 40.0, nullptr, Cle("ok")),
                                                    [&ctx] { fermerDialogue(ctx, std::string("stock")); });
                                    },
                                    "Choisir", {.description = "Une description"}));
    e.t.avancer(300ms);
    EXPECT_NE(e.t.parTexte("Une description"), nullptr);
    e.t.taper(e.t.parCle("ok"));
    EXPECT_TRUE(choix->fini);
    EXPECT_EQ(choix->valeur, "stock");
    EXPECT_TRUE(e.t.erreurs.empty());
}

namespace {
int initialisations = 0;
class Compteur : public ElementAvecEtat {
public:
    Compteur() : ElementAvecEtat(Cle("compteur")) {}
    std::unique_ptr<State> creerEtat() const override {
        struct E : State {
            void initialiser() override { ++initialisations; }
            PtrElement construire(Contexte&) override { return cree<BoiteTaillee>(80.0, 20.0); }
        };
        return std::make_unique<E>();
    }
};
} // namespace

TEST(KitDialogue, ALiveDescriptionIsRewrittenInPlace) {
    Ecran e;
    initialisations = 0;
    auto reste = std::make_shared<TexteVivant>("Reste à payer : 5 000 F");
    auto r = e.t.suivre(
        ouvrirDialogue<bool>(e.ctx(), [](Contexte&) -> PtrElement { return cree<Compteur>(); }, "Encaisser",
                             {.description = "ignorée", .descriptionVivante = reste, .large = true}));
    e.t.avancer(300ms);
    EXPECT_NE(e.t.parTexte("Reste à payer : 5 000 F"), nullptr);
    EXPECT_EQ(e.t.parTexte("ignorée"), nullptr);
    EXPECT_DOUBLE_EQ(e.carte().largeur, 720);

    reste->definir("Reste à payer : 2 000 F");
    e.t.pomper();
    EXPECT_EQ(e.t.parTexte("Reste à payer : 5 000 F"), nullptr);
    EXPECT_NE(e.t.parTexte("Reste à payer : 2 000 F"), nullptr);
    EXPECT_EQ(initialisations, 1);
    EXPECT_FALSE(r->fini);

    e.t.revenir();
    e.t.avancer(300ms);
    reste->definir("après"); // nobody listens any more
    e.t.pomper();
    EXPECT_TRUE(e.t.erreurs.empty());
}

// Two screen trees side by side, each under its own state container, each with its dialog: each
// container has its own open dialogs, so both scrims paint; closing one leaves the other's.
TEST(KitDialogue, EachContainerHasItsOwnOpenDialogs) {
    chargerPolices();
    Testeur t({1280, 800});
    auto ecran = [](std::string cle) {
        return cree<Etendu>(cree<PorteeEtat>(cree<Navigateur>(cree<Constructeur>(
            [](Contexte&) -> PtrElement { return boite({.couleur = 0xFFFFFFFF}); }, Cle(std::move(cle))))));
    };
    t.monter(rangee({ecran("gauche"), ecran("droite")}));
    auto g = t.suivre(ouvrirDialogue<int>(*t.parCle("gauche"), bloc(100, 40), "Gauche"));
    t.avancer(300ms);
    auto d = t.suivre(ouvrirDialogue<int>(*t.parCle("droite"), bloc(100, 40), "Droite"));
    t.avancer(300ms);
    EXPECT_TRUE(proche(t.pixelLogique(10, 10), voileSurBlanc(0.5), 1));
    EXPECT_TRUE(proche(t.pixelLogique(650, 10), voileSurBlanc(0.5), 1));
    EXPECT_TRUE(kit::RegistreDialogues::duProcessus().ouverts().empty());

    // The left dialog closes (the cards are centred on the screen, so a cross may lie outside its half).
    const auto routes = t.routes(); // the first navigator's: the left one
    ASSERT_FALSE(routes.empty());
    ASSERT_TRUE(routes.back()->fermer(std::any(1)));
    t.pomper();
    t.avancer(300ms);
    EXPECT_TRUE(g->fini);
    EXPECT_FALSE(d->fini);
    EXPECT_TRUE(proche(t.pixelLogique(10, 10), QColor(255, 255, 255), 0));
    EXPECT_TRUE(proche(t.pixelLogique(650, 10), voileSurBlanc(0.5), 1));
    EXPECT_TRUE(t.erreurs.empty());
}

// The title takes what the row leaves beside the close button (w − 40 − 12 − 44) and breaks only
// where its advances pass it, at every ratio, for a card opened at that width or resized to it: at
// 420 px "Commander · table 1" (301.125 px, its "1" wider than a "2" or a "4") breaks and the others
// stand on one line.
TEST(KitDialogue, TitleBreaksOnlyWhereItsAdvancesPassItsRoom) {
    chargerPolices();
    const auto lignesDuTitre = [](Ecran& e, const std::string& titre) {
        const RenduParagraphe* p = nullptr;
        const std::function<void(const RenduBoite&)> chercher = [&](const RenduBoite& r) {
            if (const auto* q = dynamic_cast<const RenduParagraphe*>(&r)) p = q;
            r.visiterEnfants([&](RenduBoite& enfant) {
                if (!p) chercher(enfant);
            });
        };
        if (const Noeud* n = e.t.parTexte(titre)) chercher(*e.t.renduDe(n));
        return p ? p->paragraphe().nombreLignes() : 0;
    };
    const QFontMetricsF mesure(Polices::police("BowlbyOne", 400, 24));
    for (const double r : {1.0, 1.5})
        for (const std::string titre : {"Commander · table 1", "Commander · table 2", "Commander · table 4"}) {
            const double avance = mesure.horizontalAdvance(QString::fromStdString(titre));
            for (const double ecart : {-1.0 / 64, 0.0}) {
                const double largeur = 24 + 40 + 12 + 44 + avance + ecart;
                const int attendu = ecart < 0 ? 2 : 1;
                SCOPED_TRACE(titre + " r = " + std::to_string(r) + ", écran " + std::to_string(largeur));
                Ecran e({largeur, 800}, r);
                e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 40), titre));
                e.t.avancer(300ms);
                EXPECT_EQ(lignesDuTitre(e, titre), attendu);
                // Resized from wider and from narrower.
                e.t.definirGeometrie({largeur + 30, 800}, r);
                EXPECT_EQ(lignesDuTitre(e, titre), 1);
                e.t.definirGeometrie({largeur - 30, 800}, r);
                EXPECT_EQ(lignesDuTitre(e, titre), 2);
                e.t.definirGeometrie({largeur, 800}, r);
                EXPECT_EQ(lignesDuTitre(e, titre), attendu);
            }
            Ecran e({420, 800}, r);
            e.t.suivre(ouvrirDialogue<int>(e.ctx(), bloc(100, 40), titre));
            e.t.avancer(300ms);
            EXPECT_EQ(lignesDuTitre(e, titre), titre.back() == '1' ? 2 : 1);
        }
}
