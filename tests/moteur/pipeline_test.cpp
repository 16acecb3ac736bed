// The frame pipeline and the node tree: unchanged rebuilds cost nothing, a change relays out only
// its boundary, states live and die with their nodes, keys, inherited data, timers, guards,
// microtasks, post-frame callbacks and the error hook.
#include "moteur/defilement/defilement.h"
#include "moteur/elements/composants.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/frontiere.h"
#include "moteur/elements/media.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/releve.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/execution/minuterie.h"
#include "moteur/integration/vue.h"
#include "moteur/navigation/couche.h"
#include "moteur/rendu/boites.h"
#include "moteur/rendu/contexte_peinture.h"
#include "outils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

// A grid of tiles, each in a tight box (so each tile is its own relayout boundary).
PtrElement grille(int n, int change = -1, double largeurChangee = 20) {
    Enfants tuiles;
    for (int i = 0; i < n; ++i) {
        DecorationBoite d;
        d.couleur = 0xFFE1E7F5;
        d.rayons = Rayons::tous(6);
        tuiles.push_back(cree<BoiteTaillee>(
            60.0, 40.0,
            cree<BoiteDecoree>(
                d, cree<Rembourrage>(Marges::toutes(4), colonne({boite(i == change ? largeurChangee : 20, 8,
                                                                       0xFF10204F, "a" + std::to_string(i)),
                                                                 boite(30, 8, 0xFF4A5578)},
                                                                4, AlignementTransversal::debut)))));
    }
    return cree<Repli>(tuiles, 4, 4);
}

int total(Testeur& t, bool misesEnPage) {
    int n = 0;
    for (Noeud* x : t.trouverTous([](Noeud& n) { return dynamic_cast<NoeudRendu*>(&n) != nullptr; }))
        n += misesEnPage ? t.renduDe(x)->nombreMisesEnPage() : t.renduDe(x)->nombrePeintures();
    return n;
}

} // namespace

TEST(Pipeline, ReconstruireSansChangementNeCouteRien) {
    Testeur t({640, 480}, 1.25);
    t.monter(grille(40));
    const int l = total(t, true), p = total(t, false), images = t.vue().nombreImages();
    t.monter(grille(40)); // new elements, same values
    EXPECT_EQ(total(t, true), l);
    EXPECT_EQ(total(t, false), p);
    EXPECT_EQ(t.vue().nombreImages(), images + 1);
    EXPECT_EQ(t.pomper(), 0) << "no frame is requested afterwards";
}

TEST(Pipeline, UnChangementNeRemetEnPageQueSaFrontiere) {
    Testeur t({640, 480}, 1);
    t.monter(grille(40));
    RenduBoite* feuille = t.renduDe(t.parCle("a7"));
    RenduBoite* tuile =
        feuille->parent()->parent()->parent()->parent(); // column, padding, decoration, sized box
    RenduBoite* repli = tuile->parent();
    const int lTotal = total(t, true), lRepli = repli->nombreMisesEnPage(),
              lTuile = tuile->nombreMisesEnPage();
    const int pTotal = total(t, false);
    t.monter(grille(40, 7, 35));
    EXPECT_EQ(t.rectDe(t.parCle("a7")).largeur, 35);
    EXPECT_EQ(repli->nombreMisesEnPage(), lRepli) << "the wrap above the tight tile is not laid out again";
    EXPECT_EQ(tuile->nombreMisesEnPage(), lTuile) << "the tight box itself keeps its size";
    // The column is the boundary (tight inside the padded tile): it, the changed box and the
    // decoration in that box are laid out again, nothing else.
    EXPECT_EQ(total(t, true) - lTotal, 3);
    EXPECT_TRUE(feuille->parent()->estFrontiere());
    // Only what lies in the damaged area is painted again: one tile, not forty.
    EXPECT_LE(total(t, false) - pTotal, 12);
    EXPECT_GT(total(t, false) - pTotal, 0);
}

TEST(Pipeline, LaPeintureRepeinteSeulementLaZoneAbimee) {
    Testeur t({200, 100}, 2);
    t.monter(cree<Pile>(
        Enfants{cree<Positionne>(Bords{.gauche = 10, .haut = 10}, boite(20, 20, 0xFFFF0000, "a")),
                cree<Positionne>(Bords{.gauche = 100, .haut = 10}, boite(20, 20, 0xFF0000FF, "b"))}));
    EXPECT_EQ(t.pixelLogique(15, 15), QColor(255, 0, 0));
    t.monter(cree<Pile>(
        Enfants{cree<Positionne>(Bords{.gauche = 50, .haut = 10}, boite(20, 20, 0xFFFF0000, "a")),
                cree<Positionne>(Bords{.gauche = 100, .haut = 10}, boite(20, 20, 0xFF0000FF, "b"))}));
    EXPECT_EQ(t.pixelLogique(15, 15), QColor(255, 255, 255)) << "the old place is cleared";
    EXPECT_EQ(t.pixelLogique(55, 15), QColor(255, 0, 0));
    EXPECT_EQ(t.pixelLogique(105, 15), QColor(0, 0, 255));
}

namespace {

// A card of 160 × 200 at the centre, its height held by its content up to 200 (a scroll view
// inside), over a full-screen scrim, beside a panel: the layout of a dialog over a page.
PtrElement carteSurVoile(bool enTete, int lignes) {
    Enfants contenu;
    if (enTete) contenu.push_back(boite(140, 30, 0xFF10204F, Cle("entete")));
    for (int i = 0; i < lignes; ++i)
        contenu.push_back(boite(140, 20, i % 2 ? 0xFFFFD23F : 0xFFE63B2E, Cle("l" + std::to_string(i))));
    DecorationBoite fond;
    fond.couleur = 0xFFFFFFFF;
    fond.rayons = Rayons::tous(12);
    DecorationBoite voile;
    voile.couleur = 0x8010204F;
    Contraintes c;
    c.minLargeur = c.maxLargeur = 160;
    c.maxHauteur = 200;
    return cree<Pile>(
        Enfants{boite(60, 60, 0xFF1F4FD1), cree<BoiteDecoree>(voile, cree<Remplisseur>()),
                cree<Centrer>(cree<BoiteContrainte>(
                    c, cree<BoiteDecoree>(fond, cree<DefilementSimple>(colonne(
                                                    std::move(contenu), 4, AlignementTransversal::debut))))),
                cree<Positionne>(Bords{.gauche = 330, .haut = 10}, boite(60, 60, 0xFF4A5578))});
}

// A row of three tight squares, of which the middle one may go.
PtrElement rangeeDeCarres(bool milieu) {
    Enfants carres{boite(40, 40, 0xFFE63B2E, Cle("a"))};
    if (milieu) carres.push_back(boite(40, 40, 0xFF1F4FD1, Cle("b")));
    carres.push_back(boite(40, 40, 0xFF2E9E5B, Cle("c")));
    return cree<Pile>(Enfants{cree<Positionne>(Bords{.gauche = 10, .haut = 10, .largeur = 200, .hauteur = 40},
                                               rangee(std::move(carres), 4))});
}

// Two overlapping squares in a stack, in either order.
PtrElement carresSuperposes(bool rougeDessus) {
    auto rouge = cree<Positionne>(Bords{.gauche = 10, .haut = 10}, boite(40, 40, 0xFFE63B2E), Cle("rouge"));
    auto bleu = cree<Positionne>(Bords{.gauche = 30, .haut = 20}, boite(40, 40, 0xFF1F4FD1), Cle("bleu"));
    return cree<Pile>(rougeDessus ? Enfants{bleu, rouge} : Enfants{rouge, bleu});
}

// A box that stays, and maybe a card clipped to 100×60 at (20, 20): a dozen nested decorated boxes
// around a bar that overflows its right edge (painted up to x = 200, shown up to x = 120).
PtrElement carteDecoupee(bool carte) {
    Enfants enfants{
        cree<Positionne>(Bords{.gauche = 250, .haut = 150}, boite(60, 40, 0xFF2E9E5B), Cle("reste"))};
    if (carte) {
        PtrElement e = cree<Pile>(
            Enfants{cree<Positionne>(Bords{.gauche = 0, .haut = 0}, boite(30, 20, 0xFF10204F)),
                    cree<Positionne>(Bords{.gauche = 60, .haut = 10, .largeur = 140, .hauteur = 20},
                                     boite(140, 20, 0xFFE63B2E))});
        for (int i = 0; i < 12; ++i)
            e = cree<Rembourrage>(
                Marges::toutes(1),
                cree<BoiteDecoree>(DecorationBoite{.couleur = i % 2 ? 0xFFE1E7F5 : 0xFFF4F1EA}, e));
        enfants.push_back(cree<Positionne>(Bords{.gauche = 20, .haut = 20, .largeur = 100, .hauteur = 60},
                                           cree<Decoupe>(e), Cle("carte")));
    }
    return cree<Pile>(std::move(enfants));
}

} // namespace

// A change that a box absorbs without changing size (its content scrolls, a row keeps its width, a
// stack reorders) repaints only what moved, came, went or changed order inside it: the screen
// around it is left as it is, and the frame is the same, pixel for pixel, as a fresh one.
TEST(Pipeline, UneMiseEnPageQuiGardeLaTailleNeRepeintQueCeQuiABouge) {
    struct Cas {
        const char* nom;
        PtrElement avant, apres;
        QRectF zoneLogique; // what may be repainted
    };
    // The card's column down to the bottom (its scrolled content counts below the fold); the row;
    // for a new order, the pixels only.
    const std::vector<Cas> cas{
        {"l’en-tête part et des lignes viennent", carteSurVoile(true, 12), carteSurVoile(false, 16),
         QRectF(120, 50, 160, 250)},
        {"un carré part, le suivant prend sa place", rangeeDeCarres(true), rangeeDeCarres(false),
         QRectF(10, 10, 200, 40)},
        {"deux carrés changent d’ordre", carresSuperposes(false), carresSuperposes(true),
         QRectF(0, 0, 400, 300)},
    };
    const Taille taille{400, 300};
    const double r = 1.25;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Testeur t(taille, r);
        t.monter(c.avant);
        QImage surface = t.image();
        t.vue().monter(c.apres);
        const QRegion repeint = t.vue().produireImage(surface);
        EXPECT_FALSE(repeint.isEmpty());
        const QRect permise = QRectF(c.zoneLogique.topLeft() * r, c.zoneLogique.size() * r)
                                  .toAlignedRect()
                                  .adjusted(-2, -2, 2, 2);
        EXPECT_TRUE((repeint - permise).isEmpty())
            << "repainted beyond the change: " << repeint.boundingRect().x() << ","
            << repeint.boundingRect().y() << " " << repeint.boundingRect().width() << "×"
            << repeint.boundingRect().height();
        Testeur frais(taille, r);
        frais.monter(c.apres);
        EXPECT_EQ(surface, frais.image());
    }
}

// A subtree that leaves is taken out of the screen at its top box: what is repainted is where that
// box showed (not where its clipped descendants would have painted), and the frame is the same,
// pixel for pixel, as a fresh one.
TEST(Pipeline, UnSousArbreQuiPartNeRepeintQueSaBoite) {
    const Taille taille{400, 300};
    for (const double r : {1.0, 1.25}) {
        SCOPED_TRACE(r);
        Testeur t(taille, r);
        t.monter(carteDecoupee(true));
        const RenduBoite* haut = t.renduDe(t.parCle("carte"));
        ASSERT_NE(haut, nullptr);
        const QRect zone = haut->bornesPeintes().toAlignedRect();
        EXPECT_LE(zone.right(), std::ceil(120 * r) + 1) << "the card's bounds hold the clipped bar";
        QImage surface = t.image();
        t.vue().monter(carteDecoupee(false));
        const QRegion repeint = t.vue().produireImage(surface);
        EXPECT_FALSE(repeint.isEmpty());
        EXPECT_TRUE((repeint - zone.adjusted(-1, -1, 1, 1)).isEmpty())
            << "repainted beyond the card: " << repeint.boundingRect().x() << ","
            << repeint.boundingRect().y() << " " << repeint.boundingRect().width() << "×"
            << repeint.boundingRect().height();
        Testeur frais(taille, r);
        frais.monter(carteDecoupee(false));
        EXPECT_EQ(surface, frais.image());
    }
}

// A page kept in a layer under a dialog is copied back only where it holds painting, and copied
// rather than blended where all of that is opaque: the first frame and a frame where only the dialog
// changed equal, pixel for pixel, the same tree painted without the layer.
TEST(Pipeline, UneCoucheSousUnDialogueDonneLesMemesPixels) {
    // Whole-pixel fills only: painted straight or through the layer, they give the same pixels.
    const auto decoree = [](Couleur c) {
        DecorationBoite d;
        d.couleur = c;
        return cree<BoiteDecoree>(d, cree<Remplisseur>());
    };
    const auto placee = [](double g, double h, double l, double ha, PtrElement e) {
        return cree<Pile>(
            Enfants{cree<Positionne>(Bords{.gauche = g, .haut = h, .largeur = l, .hauteur = ha}, e)});
    };
    const std::vector<std::pair<const char*, PtrElement>> pages{
        {"vide", cree<Remplisseur>()},
        {"un carré", placee(30.4, 40, 50, 30, boite(50, 30, 0xFFE63B2E))},
        {"opaque", decoree(0xFFF4F1EA)},
        {"translucide", decoree(0x8020A040)},
        {"un carré opaque, un translucide",
         cree<Pile>(Enfants{cree<Positionne>(Bords{.gauche = 30, .haut = 40}, boite(50, 30, 0xFFE63B2E)),
                            cree<Positionne>(Bords{.gauche = 200, .haut = 150}, boite(80, 60, 0x602E9E5B))})},
    };
    const Taille taille{400, 300};
    for (const double r : {1.0, 1.25}) {
        for (const auto& [nom, page] : pages) {
            SCOPED_TRACE(testing::Message() << nom << ", r = " << r);
            const auto arbre = [&](bool couche, int lignes) {
                return cree<Pile>(Enfants{cree<Couche>(couche, page), carteSurVoile(false, lignes)});
            };
            Testeur sans(taille, r);
            sans.monter(arbre(false, 8));
            Testeur t(taille, r);
            t.monter(arbre(true, 3));
            QImage surface = t.image();
            t.vue().monter(arbre(true, 8));
            t.vue().produireImage(surface);
            EXPECT_EQ(surface, sans.image());
            Testeur premier(taille, r);
            premier.monter(arbre(true, 8));
            EXPECT_EQ(premier.image(), sans.image());
        }
    }
}

// Once the dialog closes, a page that is not opaque is painted again rather than blended from its
// layer: antialiased text blended from the layer comes out a unit off here and there. The frame
// equals the page drawn afresh. An opaque page is still copied, with the same pixels.
TEST(Pipeline, ApresLeDialogueLaPageEstCommeNeuve) {
    StyleTexte style;
    style.famille = "Figtree";
    style.taille = 15;
    style.couleur = QColor(0x4A, 0x55, 0x78);
    DecorationBoite dessous;
    dessous.couleur = 0xFFFFFFFF;
    for (const bool pageOpaque : {false, true})
        for (const double r : {1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << (pageOpaque ? "page opaque" : "page transparente") << ", r = " << r);
            // The same page under and without the dialog: it does not change.
            Enfants lignes;
            for (int i = 0; i < 6; ++i)
                lignes.push_back(cree<TexteSimple>(
                    "Ceux qui vous ont laissé leur numéro : commande à emporter, points, reçu, ardoise."));
            PtrElement page = cree<StyleTexteDefaut>(style, colonne(std::move(lignes), 3.3, AlignementTransversal::debut));
            if (pageOpaque) page = cree<BoiteDecoree>(DecorationBoite{.couleur = 0xFFF4F1EA}, page);
            const auto arbre = [&](bool dialogue) {
                Enfants enfants{cree<BoiteDecoree>(dessous, cree<Couche>(dialogue, page, Cle("couche")))};
                if (dialogue) enfants.push_back(carteSurVoile(false, 3));
                return cree<Pile>(std::move(enfants));
            };
            const Taille taille{1000, 200};
            Testeur t(taille, r);
            t.monter(arbre(true));
            t.monter(arbre(false));
            Testeur frais(taille, r);
            frais.monter(arbre(false));
            EXPECT_EQ(pixelsDifferents(t.image(), frais.image()), 0);
            const auto* couche = static_cast<const RenduCouche*>(t.renduDe(t.parCle("couche")));
            EXPECT_EQ(couche->nombreRemplissages(), 1);
        }
}

namespace {

// A half-transparent mark at `x` over a dark card painted opaque (`fond`) at `carte`, in a stack
// that may hold it at half opacity and may put a translucent box before it.
PtrElement marqueSurCarte(double x, QRectF carte, bool demiOpaque = false, bool voileAvant = false) {
    auto f = std::make_shared<FrontierePeinture>(
        cree<BoiteTaillee>(carte.width(), carte.height(), cree<BoiteDecoree>(DecorationBoite{.couleur = 0xFF10204F})));
    f->fond = Couleur(0xFF10204F);
    PtrElement dessous = cree<Positionne>(
        Bords{.gauche = carte.x(), .haut = carte.y()}, demiOpaque ? cree<Opacite>(0.5, f) : PtrElement(f), Cle("carte"));
    Enfants enfants;
    if (voileAvant) enfants.push_back(cree<Positionne>(Bords{.gauche = x, .haut = 0}, boite(30, 30, 0x80E63B2E), Cle("voile")));
    enfants.push_back(std::move(dessous));
    enfants.push_back(cree<Positionne>(Bords{.gauche = x, .haut = 40}, boite(30, 30, 0x80FFD23F), Cle("marque")));
    return cree<Pile>(std::move(enfants));
}

} // namespace

// The view's background is not laid under a box that covers the repainted area opaque; wherever
// the box does not cover all of it (smaller than the area, in a half-opaque layer, under something
// painted before it), the background is laid as before: every repainted pixel is the fresh frame's.
TEST(Pipeline, LeFondDeLaVueSeulementOuRienDOpaqueNeCouvre) {
    struct Cas {
        const char* nom;
        PtrElement avant, apres;
    };
    const QRectF ecran(0, 0, 400, 300), fractionnaire(10.3, 7.7, 300.2, 250.4), petite(0, 0, 150, 300);
    const std::vector<Cas> cas{
        {"carte sur tout l’écran", marqueSurCarte(20, ecran), marqueSurCarte(90, ecran)},
        {"carte à une place fractionnaire", marqueSurCarte(40, fractionnaire), marqueSurCarte(120, fractionnaire)},
        {"la marque sort de la carte", marqueSurCarte(60, petite), marqueSurCarte(200, petite)},
        {"carte à demi opaque", marqueSurCarte(20, ecran, true), marqueSurCarte(90, ecran, true)},
        {"un voile peint avant la carte", marqueSurCarte(20, ecran, false, true),
         marqueSurCarte(90, ecran, false, true)},
    };
    const Taille taille{400, 300};
    for (const double r : {1.0, 1.5}) {
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(c.nom) + " r=" + std::to_string(r));
            Testeur t(taille, r);
            t.monter(c.avant);
            // Whatever the surface held where it is repainted must not show through.
            QImage surface = t.image();
            surface.fill(QColor(255, 0, 255));
            t.vue().monter(c.apres);
            const QRegion repeint = t.vue().produireImage(surface);
            ASSERT_FALSE(repeint.isEmpty());
            Testeur frais(taille, r);
            frais.monter(c.apres);
            int differents = 0;
            for (const QRect& z : repeint)
                for (int y = z.top(); y <= z.bottom(); ++y)
                    for (int x = z.left(); x <= z.right(); ++x)
                        differents += surface.pixel(x, y) != frais.image().pixel(x, y);
            EXPECT_EQ(differents, 0);
        }
    }
}

namespace {

struct JournalPipeline {
    std::vector<std::string> lignes;
};

class CompteurPipeline : public ElementAvecEtat {
public:
    CompteurPipeline(JournalPipeline* j, int valeur, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), journal(j), valeur(valeur) {}
    std::unique_ptr<State> creerEtat() const override;
    JournalPipeline* journal;
    int valeur;
};

class EtatCompteurPipeline : public StateDe<CompteurPipeline> {
public:
    void initialiser() override {
        element().journal->lignes.push_back("init " + std::to_string(element().valeur));
    }
    void elementMisAJour(const Element& ancien) override {
        element().journal->lignes.push_back("maj " +
                                            std::to_string(static_cast<const CompteurPipeline&>(ancien).valeur) +
                                            "→" + std::to_string(element().valeur));
    }
    void liberer() override {
        element().journal->lignes.push_back("fin " + std::to_string(element().valeur));
    }
    PtrElement construire(Contexte&) override { return boite(10, 10); }
    int prive = 0;
};

std::unique_ptr<State> CompteurPipeline::creerEtat() const {
    return std::make_unique<EtatCompteurPipeline>();
}

} // namespace

TEST(Etats, CycleDeVieEtCles) {
    JournalPipeline j;
    Testeur t;
    t.monter(colonne({cree<CompteurPipeline>(&j, 1, "a"), cree<CompteurPipeline>(&j, 2, "b")}));
    EXPECT_EQ(j.lignes, (std::vector<std::string>{"init 1", "init 2"}));
    j.lignes.clear();
    // Reordered by key: both states follow their keys.
    t.monter(colonne({cree<CompteurPipeline>(&j, 3, "b"), cree<CompteurPipeline>(&j, 4, "a")}));
    EXPECT_EQ(j.lignes, (std::vector<std::string>{"maj 2→3", "maj 1→4"}));
    j.lignes.clear();
    // A new key restarts the state; a missing one disposes of it.
    t.monter(colonne({cree<CompteurPipeline>(&j, 5, "c")}));
    EXPECT_EQ(j.lignes, (std::vector<std::string>{"init 5", "fin 3", "fin 4"}));
    j.lignes.clear();
    // Same type, no key, same place: kept. Another type in its place: replaced.
    t.monter(colonne({cree<CompteurPipeline>(&j, 6, "c")}));
    t.monter(colonne({boite(1, 1)}));
    EXPECT_EQ(j.lignes, (std::vector<std::string>{"maj 5→6", "fin 6"}));
}

TEST(Etats, LesRendusSuiventLOrdreDesCles) {
    Testeur t({300, 100}, 1);
    auto arbre = [](std::vector<std::string> cles) {
        Enfants e;
        for (auto& c : cles)
            e.push_back(boite(10, 10, 0xFF000000, c));
        return cree<Aligner>(Alignement::hautGauche(), rangee(e, 0, AlignementTransversal::debut));
    };
    t.monter(arbre({"a", "b", "c"}));
    RenduBoite* b = t.renduDe(t.parCle("b"));
    t.monter(arbre({"c", "b", "a", "d"}));
    EXPECT_EQ(t.renduDe(t.parCle("b")), b) << "the keyed child kept its render object";
    EXPECT_EQ(t.rectDe(t.parCle("c")).x, 0);
    EXPECT_EQ(t.rectDe(t.parCle("a")).x, 20);
    EXPECT_EQ(t.rectDe(t.parCle("d")).x, 30);
    t.monter(arbre({"d"}));
    EXPECT_EQ(t.rectDe(t.parCle("d")).x, 0);
    EXPECT_FALSE(t.parCle("a"));
}

namespace {

class Minuteur : public ElementAvecEtat {
public:
    Minuteur(int* tics, Garde* garde) : tics(tics), garde(garde) {}
    std::unique_ptr<State> creerEtat() const override;
    int* tics;
    Garde* garde;
};

class EtatMinuteur : public StateDe<Minuteur> {
public:
    void initialiser() override {
        *element().garde = garde();
        int* tics = element().tics;
        chaque(100ms, [this, tics] { modifier([&] { ++*tics; }); });
        apres(250ms, [] { throw std::runtime_error("minuterie en échec"); });
    }
    PtrElement construire(Contexte&) override {
        return boite(10, 10, 0xFF000000, "tics" + std::to_string(*element().tics));
    }
};

std::unique_ptr<State> Minuteur::creerEtat() const {
    return std::make_unique<EtatMinuteur>();
}

} // namespace

TEST(Etats, MinuteriesEtGardesFinissentAvecLEtat) {
    int tics = 0;
    Garde garde;
    Testeur t;
    t.monter(cree<Minuteur>(&tics, &garde));
    EXPECT_TRUE(garde.vivant());
    t.avancer(350ms);
    EXPECT_EQ(tics, 3);
    EXPECT_TRUE(t.parCle("tics3")) << "each tick rebuilt the node";
    EXPECT_EQ(t.erreurs, std::vector<std::string>{"minuterie en échec"}) << "caught at the engine boundary";
    t.monter(boite(1, 1));
    EXPECT_FALSE(garde.vivant());
    t.avancer(1000ms);
    EXPECT_EQ(tics, 3);
    EXPECT_EQ(t.horloge().enAttente(), 0u);
}

TEST(Execution, MinuterieAnnuleeEtHorlogeVirtuelle) {
    HorlogeVirtuelle h;
    Horloge* avant = Horloge::installer(&h);
    std::vector<int> ordre;
    {
        Minuterie a(30ms, [&] { ordre.push_back(30); });
        Minuterie b(10ms, [&] { ordre.push_back(10); });
        Minuterie c(20ms, [&] { ordre.push_back(20); });
        c.annuler();
        const QDateTime debut = h.maintenant();
        h.avancer(40ms);
        EXPECT_EQ(h.maintenant(), debut.addMSecs(40));
        EXPECT_EQ(h.monotoneMs(), 40);
        Minuterie d(5ms, [&] { ordre.push_back(5); });
    } // d goes out of scope before its time
    h.avancer(100ms);
    EXPECT_EQ(ordre, (std::vector<int>{10, 30}));
    Horloge::installer(avant);
}

namespace {

struct Theme : ElementHerite {
    Theme(int v, PtrElement e) : ElementHerite(std::move(e)), v(v) {}
    bool doitNotifier(const ElementHerite& a) const override { return static_cast<const Theme&>(a).v != v; }
    int v;
};

} // namespace

TEST(Herites, SeulsLesDependantsSontReconstruits) {
    int lecteur = 0, autre = 0;
    auto lit = cree<Constructeur>([&](Contexte& c) {
        ++lecteur;
        return boite(10, 10, 0xFF000000, "v" + std::to_string(c.dependreDe<Theme>()->v));
    });
    auto neLitPas = cree<Constructeur>([&](Contexte&) {
        ++autre;
        return boite(10, 10);
    });
    // The builders are the same objects each time: only a dependency can rebuild them.
    Testeur t;
    t.monter(cree<Theme>(1, colonne({lit, neLitPas})));
    t.monter(cree<Theme>(1, colonne({lit, neLitPas})));
    EXPECT_EQ(lecteur, 1);
    t.monter(cree<Theme>(2, colonne({lit, neLitPas})));
    EXPECT_EQ(lecteur, 2);
    EXPECT_EQ(autre, 1);
    EXPECT_TRUE(t.parCle("v2"));
}

TEST(Herites, MediaDonneTailleEtRatio) {
    Testeur t({1366, 768}, 1.25);
    Media m;
    t.monter(cree<Constructeur>([&](Contexte& c) {
        m = DonneesMedia::de(c);
        return boite(1, 1);
    }));
    EXPECT_EQ(m.taille, (Taille{1366, 768}));
    EXPECT_EQ(m.ratio, 1.25);
    t.definirGeometrie({1280.8, 720}, 1.5);
    EXPECT_EQ(m.taille.largeur, 1280.8);
    EXPECT_EQ(m.ratio, 1.5);
    EXPECT_EQ(t.image().width(), 1922); // ceil(1280.8 × 1.5)
    t.vue().definirMarges(Marges{0, 24, 0, 0}, Marges{0, 0, 0, 300});
    t.pomper();
    EXPECT_EQ(m.remplissage.haut, 24);
    EXPECT_EQ(m.encarts.bas, 300);
}

TEST(Execution, MicrotachesAvantLImageEtRappelsApresImage) {
    Testeur t;
    std::vector<std::string> ordre;
    t.monter(boite(10, 10));
    microtaches::planifier([&] { ordre.push_back("microtâche"); });
    t.vue().apresImage([&] {
        ordre.push_back("après image");
        throw std::runtime_error("rappel en échec");
    });
    t.pomper();
    EXPECT_EQ(ordre, (std::vector<std::string>{"microtâche", "après image"}));
    EXPECT_EQ(t.erreurs, std::vector<std::string>{"rappel en échec"});
}

namespace {
class Mesureur : public ElementAvecEtat {
public:
    Mesureur(std::vector<double>* mesures, bool* vivant) : mesures(mesures), vivant(vivant) {}
    std::unique_ptr<State> creerEtat() const override;
    std::vector<double>* mesures;
    bool* vivant;
};
class EtatMesureur : public StateDe<Mesureur> {
public:
    void initialiser() override {
        // After the first frame the box has its size.
        apresImage([this] { element().mesures->push_back(contexte().renduEnglobant()->taille().largeur); });
    }
    PtrElement construire(Contexte&) override { return boite(42, 10); }
};
std::unique_ptr<State> Mesureur::creerEtat() const {
    return std::make_unique<EtatMesureur>();
}
} // namespace

TEST(Execution, UnEtatMesureApresLImage) {
    std::vector<double> mesures;
    bool vivant = true;
    Testeur t({300, 100}, 1);
    t.monter(cree<Aligner>(Alignement::hautGauche(), cree<Mesureur>(&mesures, &vivant)));
    EXPECT_EQ(mesures, std::vector<double>{42});
    // Mounted, then disposed before the frame: its callback never runs.
    t.vue().monter(cree<Centrer>(cree<Mesureur>(&mesures, &vivant)));
    t.monter(boite(1, 1));
    EXPECT_EQ(mesures.size(), 1u);
}

TEST(Execution, UneConstructionEnEchecNeMontreRien) {
    Testeur t;
    t.monter(colonne(
        {cree<Constructeur>([](Contexte&) -> PtrElement { throw std::runtime_error("construction"); }),
         boite(10, 10, 0xFF000000, "suite")}));
    EXPECT_EQ(t.erreurs, std::vector<std::string>{"construction"});
    EXPECT_TRUE(t.parCle("suite"));
}

namespace {

// A 20 × 20 leaf that paints itself in red, and throws from its layout or its paint when told.
class RenduPiege : public RenduBoite {
public:
    bool echecMiseEnPage = false, echecPeinture = false;

protected:
    void executerMiseEnPage() override {
        if (echecMiseEnPage) throw std::runtime_error("mise en page");
        definirTaille(contraintes().contraindre({20, 20}));
    }
    void peindreContenu(ContextePeinture& ctx, Decalage d) override {
        ctx.avecTransformation(QTransform::fromTranslate(d.dx, d.dy), [&] {
            ctx.peintre().fillRect(QRectF(0, 0, 20, 20), QColor(255, 0, 0));
            if (echecPeinture) throw std::runtime_error("peinture");
        });
    }
};

class Piege : public ElementRenduFeuille {
public:
    Piege(bool miseEnPage, bool peinture)
        : ElementRenduFeuille(Cle("piege")), miseEnPage(miseEnPage), peinture(peinture) {}
    std::unique_ptr<RenduBoite> creerRendu() const override {
        auto r = std::make_unique<RenduPiege>();
        mettreAJourRendu(*r);
        return r;
    }
    void mettreAJourRendu(RenduBoite& r) const override {
        auto& p = static_cast<RenduPiege&>(r);
        if (changer(p.echecMiseEnPage, miseEnPage)) p.marquerMiseEnPage();
        if (changer(p.echecPeinture, peinture)) p.marquerPeinture();
    }
    bool miseEnPage, peinture;
};

PtrElement avecPiege(bool miseEnPage, bool peinture, Couleur suite) {
    return cree<Pile>(
        Enfants{cree<Positionne>(Bords{.gauche = 10, .haut = 10}, cree<Piege>(miseEnPage, peinture)),
                cree<Positionne>(Bords{.gauche = 50, .haut = 10}, boite(20, 20, suite, "suite"))});
}

} // namespace

// A layout or a paint that throws reaches the error hook; that box is left as it was, and the frame
// and every later one are produced all the same.
TEST(Execution, UneMiseEnPageOuUnePeintureEnEchecNArretePasLesImages) {
    Testeur t({100, 40}, 1);
    t.monter(avecPiege(false, false, 0xFF0000FF));
    EXPECT_EQ(t.pixelLogique(15, 15), QColor(255, 0, 0));

    t.monter(avecPiege(true, false, 0xFF00FF00));
    EXPECT_EQ(t.erreurs, std::vector<std::string>{"mise en page"});
    EXPECT_EQ(t.pixelLogique(55, 15), QColor(0, 255, 0)) << "the frame went on";
    t.monter(avecPiege(true, false, 0xFF0000FF));
    EXPECT_EQ(t.pixelLogique(55, 15), QColor(0, 0, 255)) << "and so did the next";

    t.erreurs.clear();
    t.monter(avecPiege(false, true, 0xFF00FF00));
    EXPECT_EQ(t.erreurs, std::vector<std::string>{"peinture"});
    EXPECT_EQ(t.pixelLogique(15, 15), QColor(255, 0, 0)) << "what was painted before the throw stays";
    EXPECT_EQ(t.pixelLogique(55, 15), QColor(0, 255, 0));
    t.erreurs.clear();
    t.monter(avecPiege(false, false, 0xFF0000FF));
    EXPECT_TRUE(t.erreurs.empty());
    EXPECT_EQ(t.pixelLogique(55, 15), QColor(0, 0, 255));
    EXPECT_EQ(t.pixelLogique(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(t.rectDe(t.parCle("piege")).largeur, 20) << "laid out again once it no longer throws";
}
