// Repaint boundaries: cards below a scroll view's fold are not painted, a card that only moves is
// drawn again from its image, a change inside one card repaints that card alone (in its image, only
// the part that changed), a card moved from one lazy column to another repaints those two columns
// only (and keeps its image when the columns hand it over), a card painted opaque over its plain
// background looks like the same card composited over it (and that background is not filled under
// it), and what shows is always what a fresh frame of the same tree shows.
#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/frontiere.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/frontiere_peinture.h"
#include "moteur/texte/style_texte.h"
#include "outils.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

using namespace moteur;
using namespace essai_moteur;

namespace {

constexpr double hauteurCarte = 40;
constexpr double ecart = 4;

struct Carte {
    int id;
    Couleur couleur;
};

// A rounded card with a stripe and a half-transparent mark, so that edges and layers are compared;
// `fond`: painted opaque over that background colour.
std::shared_ptr<FrontierePeinture> carteFrontierePeinture(const Carte& c, std::optional<Couleur> fond = std::nullopt) {
    DecorationBoite d;
    d.couleur = c.couleur;
    d.rayons = Rayons::tous(8);
    auto f = std::make_shared<FrontierePeinture>(
        cree<BoiteTaillee>(
            100.0, hauteurCarte,
            cree<BoiteDecoree>(d, cree<Rembourrage>(Marges::toutes(6),
                                                    colonne({boite(30, 6, 0xFF10204F),
                                                             cree<Opacite>(0.5, boite(50, 6, 0xFFE63B2E))},
                                                            4, AlignementTransversal::debut)))),
        Cle("c" + std::to_string(c.id)));
    f->fond = fond;
    return f;
}

PtrElement liste(const std::vector<Carte>& cartes, std::shared_ptr<ControleurDefilement> controleur) {
    Enfants enfants;
    for (const Carte& c : cartes)
        enfants.push_back(carteFrontierePeinture(c));
    auto d = std::make_shared<DefilementSimple>(colonne(std::move(enfants), ecart, AlignementTransversal::debut));
    d->controleur = std::move(controleur);
    return d;
}

std::vector<Carte> cartes(int n) {
    std::vector<Carte> v;
    for (int i = 0; i < n; ++i)
        v.push_back({i, i % 2 ? 0xFFFFD23F : 0xFFE1E7F5});
    return v;
}

RenduFrontierePeinture* frontiere(Testeur& t, int id) {
    Noeud* n = t.parCle(Cle("c" + std::to_string(id)));
    return n ? dynamic_cast<RenduFrontierePeinture*>(t.renduDe(n)) : nullptr;
}
int peinturesDe(Testeur& t, int id) {
    return frontiere(t, id)->enfant()->nombrePeintures();
}

// What a fresh view of the same size and ratio shows for the same tree and scroll position.
QImage imageFraiche(Taille taille, double r, const std::vector<Carte>& c, double position) {
    Testeur t(taille, r);
    auto controleur = std::make_shared<ControleurDefilement>();
    t.monter(liste(c, controleur));
    controleur->allerA(position);
    t.pomper();
    return t.image();
}

} // namespace

TEST(FrontierePeinture, SeulesLesCartesVisiblesSontPeintes) {
    Testeur t({120, 100}, 1);
    auto controleur = std::make_shared<ControleurDefilement>();
    t.monter(liste(cartes(20), controleur));
    // 0–40, 44–84 and 88–128 show; the others lie below the fold.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frontiere(t, i)->aUneImage(), i < 3);
        EXPECT_EQ(peinturesDe(t, i), i < 3 ? 1 : 0);
    }
    EXPECT_EQ(t.image(), imageFraiche({120, 100}, 1, cartes(20), 0));

    // Scrolled to 200: cards 4 to 6 are painted as they come; card 0, gone above, is not.
    controleur->allerA(200);
    t.pomper();
    for (int i : {4, 5, 6})
        EXPECT_EQ(peinturesDe(t, i), 1) << i;
    EXPECT_EQ(peinturesDe(t, 0), 1);
    EXPECT_EQ(peinturesDe(t, 10), 0);
    EXPECT_EQ(t.image(), imageFraiche({120, 100}, 1, cartes(20), 200));
}

TEST(FrontierePeinture, UneCarteQuiBougeSeRedessineDepuisSonImage) {
    for (double r : {1.0, 1.5}) {
        SCOPED_TRACE(r);
        const Taille taille{120, 300};
        Testeur t(taille, r);
        auto controleur = std::make_shared<ControleurDefilement>();
        std::vector<Carte> c = cartes(5);
        t.monter(liste(c, controleur));
        ASSERT_EQ(peinturesDe(t, 1), 1);

        // A card comes in on top: the others move down a card's height, drawn from their images.
        c.insert(c.begin(), Carte{9, 0xFF16643A});
        t.monter(liste(c, controleur));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(peinturesDe(t, i), 1) << i;
            EXPECT_TRUE(frontiere(t, i)->depuisImage()) << i;
        }
        EXPECT_EQ(peinturesDe(t, 9), 1);
        EXPECT_EQ(t.image(), imageFraiche(taille, r, c, 0));

        // A change inside one card repaints that card alone.
        c[2].couleur = 0xFFE63B2E; // card 1
        t.monter(liste(c, controleur));
        EXPECT_EQ(peinturesDe(t, 1), 2);
        for (int i : {0, 2, 3, 4})
            EXPECT_EQ(peinturesDe(t, i), 1) << i;
        EXPECT_EQ(t.image(), imageFraiche(taille, r, c, 0));

        // Taken away: the card below moves up into its place.
        c.erase(c.begin() + 2);
        t.monter(liste(c, controleur));
        EXPECT_EQ(peinturesDe(t, 2), 1);
        EXPECT_EQ(t.image(), imageFraiche(taille, r, c, 0));
    }
}

TEST(FrontierePeinture, UneCarteHorsDeVueQuiChangeSeMontreAJour) {
    Testeur t({120, 100}, 1);
    auto controleur = std::make_shared<ControleurDefilement>();
    std::vector<Carte> c = cartes(10);
    t.monter(liste(c, controleur));
    controleur->allerA(150); // card 0 leaves the view
    t.pomper();
    c[0].couleur = 0xFF16643A;
    t.monter(liste(c, controleur));
    controleur->allerA(0);
    t.pomper();
    EXPECT_EQ(t.image(), imageFraiche({120, 100}, 1, c, 0));
}

namespace {

constexpr Couleur nuit = 0xFF10204F;

// Pixels of two images of one size whose colours differ by more than 2 in a channel.
int pixelsDifferents(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!memeCouleur(a.pixelColor(x, y), b.pixelColor(x, y))) ++n;
    return n;
}

// Three lazy columns of cards side by side on a dark page that scrolls, as a ticket board shows them;
// lists of one `groupe` hand their cards over.
PtrElement tableau(const std::array<std::vector<Carte>, 3>& colonnes, bool fond,
                   const std::string& groupe = {}) {
    Enfants rangee_;
    for (const auto& cartes : colonnes) {
        auto l = std::make_shared<ListeParesseuse>(
            static_cast<int>(cartes.size()), [cartes, fond](Contexte&, int i) -> PtrElement {
                return carteFrontierePeinture(cartes[size_t(i)], fond ? std::optional<Couleur>(nuit) : std::nullopt);
            });
        l->espacement = ecart;
        l->marge = 50;
        l->groupe = groupe;
        rangee_.push_back(cree<Etendu>(cree<Rembourrage>(Marges::toutes(5), l)));
    }
    DecorationBoite page;
    page.couleur = nuit;
    return cree<BoiteDecoree>(
        page, cree<DefilementSimple>(rangee(std::move(rangee_), 0, AlignementTransversal::debut)));
}

} // namespace

TEST(FrontierePeinture, UneCarteQuiChangeDeColonneNeRepeintQueLesDeuxColonnes) {
    const Taille taille{330, 200};
    for (const double r : {1.0, 1.5})
        for (const bool fond : {false, true})
            for (const std::string groupe : {"", "cartes"}) {
                SCOPED_TRACE(testing::Message() << "r " << r << (fond ? ", opaques" : "")
                                                << (groupe.empty() ? "" : ", groupées"));
                std::array<std::vector<Carte>, 3> colonnes;
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < 8; ++i)
                        colonnes[size_t(c)].push_back({c * 10 + i, (c + i) % 2 ? 0xFFFFD23F : 0xFFE1E7F5});
                Testeur t(taille, r);
                t.monter(tableau(colonnes, fond, groupe));
                QImage surface = t.image();
                Noeud* avant = t.parCle(Cle("c0"));

                // The first card of the first column moves to the top of the second: in lists of one group
                // it keeps its node and its image, on the same pixel grid there.
                colonnes[1].insert(colonnes[1].begin(), colonnes[0].front());
                colonnes[0].erase(colonnes[0].begin());
                t.vue().monter(tableau(colonnes, fond, groupe));
                const QRegion repeint = t.vue().produireImage(surface);

                // The third column (from x = 220) is left as it was.
                const QRect troisieme = QRectF(QPointF(221 * r, 0), QSizeF(109 * r, 200 * r)).toAlignedRect();
                EXPECT_FALSE(repeint.isEmpty());
                EXPECT_TRUE((repeint & troisieme).isEmpty())
                    << "repainted " << repeint.boundingRect().x() << "," << repeint.boundingRect().y() << " "
                    << repeint.boundingRect().width() << "×" << repeint.boundingRect().height();
                // The cards that only shifted are drawn from their images; the moved one is painted again
                // unless its lists hand it over.
                EXPECT_EQ(t.parCle(Cle("c0")) == avant, !groupe.empty());
                for (int id : {0, 1, 2, 10, 11}) {
                    SCOPED_TRACE(id);
                    ASSERT_NE(frontiere(t, id), nullptr);
                    EXPECT_EQ(frontiere(t, id)->depuisImage(), id != 0 || !groupe.empty());
                    EXPECT_EQ(peinturesDe(t, id), 1);
                }
                Testeur frais(taille, r);
                frais.monter(tableau(colonnes, fond));
                // At r = 1.5 an antialiased edge inside a card kept from an earlier frame may differ by one
                // unit from the same card painted afresh.
                EXPECT_EQ(pixelsDifferents(surface, frais.image()), 0);

                // Opaque over the page's own colour, a card shows as the same card composited over it.
                if (fond) {
                    Testeur transparentes(taille, r);
                    transparentes.monter(tableau(colonnes, false));
                    EXPECT_EQ(pixelsDifferents(surface, transparentes.image()), 0);
                }
            }
}

namespace {

// Three lazy columns of opaque cards on a plain dark page, each column passed through `envelopper`;
// every edge on whole device pixels at r = 1 and 1.5.
PtrElement pageDeColonnes(const std::function<PtrElement(int, PtrElement)>& envelopper, bool fond) {
    Enfants rangee_;
    for (int c = 0; c < 3; ++c) {
        auto l = std::make_shared<ListeParesseuse>(8, [c, fond](Contexte&, int i) -> PtrElement {
            return carteFrontierePeinture({c * 10 + i, i % 2 ? 0xFFFFD23F : 0xFFE1E7F5},
                                          fond ? std::optional<Couleur>(nuit) : std::nullopt);
        });
        l->espacement = ecart;
        rangee_.push_back(cree<Etendu>(envelopper(c, cree<Rembourrage>(Marges::toutes(4), l))));
    }
    DecorationBoite page;
    page.couleur = nuit;
    return cree<BoiteDecoree>(
        page, cree<DefilementSimple>(rangee(std::move(rangee_), 0, AlignementTransversal::debut)), PositionDecoration::arriere,
        Cle("page"));
}

} // namespace

// A plain page fill is not painted under the opaque cards that are painted over it later: those found
// through the boxes that only place their children (a layout builder among them) and the scroll view
// (within its box), also once laid out again, not those drawn through an opacity layer or a rounded
// clip. The frame is the one of the same cards painted over the whole fill.
TEST(FrontierePeinture, UnFondUniNEstPasPeintSousLesCartesOpaques) {
    const auto envelopper = [](int c, PtrElement e) -> PtrElement {
        if (c == 1) return cree<Opacite>(0.5, e);
        if (c == 2) return cree<Decoupe>(e, FormeDecoupe::arrondi, Rayons::tous(12));
        return cree<ConstructeurMiseEnPage>([e](Contexte&, const Contraintes&) { return e; });
    };
    for (const double r : {1.0, 1.5}) {
        SCOPED_TRACE(r);
        const Taille taille{330, 200};
        Testeur t(taille, r);
        t.monter(pageDeColonnes(envelopper, true));
        QImage image(QSize(int(330 * r), int(200 * r)), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setWorldTransform(QTransform::fromScale(r, r));
        const QRegion couvert =
            couverturesDessous(*t.renduDe(t.parCle(Cle("page"))), p, {}, QRect(QPoint(), image.size()));
        // The first column’s cards at 4, 48, 92, 136 and 180 (cut by the view at 200), as wide as the
        // column inside its margins (102) from x = 4.
        QRegion attendu;
        for (int i = 0; i < 5; ++i)
            attendu += QRectF(4 * r, (4 + i * (hauteurCarte + ecart)) * r, 102 * r, hauteurCarte * r).toRect() &
                       QRect(QPoint(), image.size());
        EXPECT_EQ(couvert, attendu);
        // Still found once the cards were laid out again.
        for (int i = 0; i < 5; ++i)
            frontiere(t, i)->marquerMiseEnPage();
        t.pomper();
        EXPECT_EQ(couverturesDessous(*t.renduDe(t.parCle(Cle("page"))), p, {}, QRect(QPoint(), image.size())),
                  attendu);

        Testeur transparentes(taille, r);
        transparentes.monter(pageDeColonnes(envelopper, false));
        EXPECT_EQ(pixelsDifferents(t.image(), transparentes.image()), 0);
    }
}

namespace {

StyleTexte styleCarte() {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = 14;
    s.couleur = QColor(0x10, 0x20, 0x4F);
    return s;
}

// A card of 100 × 90 with its parts one under the other, at 10 from the top of a page.
PtrElement pageAUneCarte(Enfants parties, bool fond) {
    DecorationBoite d;
    d.couleur = 0xFFFFFFFF;
    d.rayons = Rayons::tous(8);
    auto f = std::make_shared<FrontierePeinture>(
        cree<BoiteTaillee>(100.0, 90.0,
                           cree<BoiteDecoree>(d, cree<Rembourrage>(Marges::toutes(6),
                                                                   colonne(std::move(parties), 4,
                                                                           AlignementTransversal::debut)))),
        Cle("carte"));
    if (fond) f->fond = nuit;
    DecorationBoite page;
    page.couleur = nuit;
    return cree<BoiteDecoree>(
        page, cree<Rembourrage>(Marges::toutes(10), colonne({f}, 0, AlignementTransversal::debut)));
}

} // namespace

// A change inside a card repaints in its image only where the changed boxes were and are now (and
// where a removed one was), and what shows is what a fresh frame shows.
TEST(FrontierePeinture, UnChangementDansUneCarteNeRepeintQueSaPartie) {
    const auto texte = [](const std::string& t) { return cree<TexteSimple>(t, styleCarte()); };
    struct Cas {
        const char* quoi;
        Enfants avant, apres;
        bool partiel; // only a part of the image is painted again
    };
    const std::vector<Cas> cas = {
        {"a part changes colour",
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E), texte("12 min")},
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFF16643A), texte("12 min")},
         true},
        {"a text reads another word",
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E), texte("12 min")},
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E), texte("13 min")},
         true},
        {"the last part leaves",
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E), texte("12 min")},
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E)},
         true},
        {"a part comes in at the end",
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E)},
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E), texte("Sans sel")},
         true},
        {"the first part leaves, the others move up",
         {boite(30, 6, 0xFF10204F), boite(50, 6, 0xFFE63B2E), texte("12 min")},
         {boite(50, 6, 0xFFE63B2E), texte("12 min")},
         false},
    };
    for (const double r : {1.0, 1.5})
        for (const bool fond : {false, true})
            for (const Cas& k : cas) {
                SCOPED_TRACE(testing::Message() << k.quoi << ", r " << r << (fond ? ", opaque" : ""));
                Testeur t({120, 110}, r);
                t.monter(pageAUneCarte(k.avant, fond));
                RenduFrontierePeinture* f =
                    dynamic_cast<RenduFrontierePeinture*>(t.renduDe(t.parCle(Cle("carte"))));
                ASSERT_NE(f, nullptr);
                t.monter(pageAUneCarte(k.apres, fond));
                EXPECT_FALSE(f->depuisImage());
                const QRect partie = f->partieRepeinte().boundingRect();
                if (k.partiel) {
                    EXPECT_FALSE(partie.isEmpty());
                    EXPECT_LT(2 * partie.width() * partie.height(), int(100 * r) * int(90 * r));
                }
                Testeur frais({120, 110}, r);
                frais.monter(pageAUneCarte(k.apres, fond));
                EXPECT_EQ(pixelsDifferents(t.image(), frais.image()), 0);
            }
}

// A boundary moved by whole device pixels is drawn again from its image; its text then lies on the
// same device subpixels as in a frame painted afresh at the new place (a large title's edges are
// drawn as paths, where a shift of a fraction of a pixel shows).
TEST(FrontierePeinture, UnTexteDeplaceAvecSonImageTombeSurLesMemesSousPixels) {
    StyleTexte titre;
    titre.famille = "BowlbyOne";
    titre.taille = 48;
    titre.hauteur = 56.0 / 48;
    titre.interligneEgal = true;
    titre.couleur = QColor(0xFF, 0xD2, 0x4A);
    const auto arbre = [&](double gauche, double haut) {
        return cree<Pile>(Enfants{cree<Positionne>(
            Bords{.gauche = gauche, .haut = haut},
            cree<FrontierePeinture>(cree<StyleTexteDefaut>(titre, cree<TexteSimple>("187 500 F")), Cle("f")))});
    };
    for (const double r : {1.0, 1.25, 1.5}) {
        SCOPED_TRACE(r);
        Testeur t({400, 120}, r);
        t.monter(arbre(10.3, 7.1));
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE(k);
            const double gauche = 10.3 + k / r, haut = 7.1 + 2 * k / r;
            t.monter(arbre(gauche, haut));
            EXPECT_TRUE(static_cast<RenduFrontierePeinture*>(t.renduDe(t.parCle("f")))->depuisImage());
            Testeur frais({400, 120}, r);
            frais.monter(arbre(gauche, haut));
            EXPECT_EQ(pixelsDifferents(t.image(), frais.image()), 0);
        }
    }
}
