// Icons from stroke markup: the document, its colour, the whole-device-pixel scale and placement;
// avatars with initials.
#include "kit_essai.h"
#include "ui/icone.h"

#include "moteur/elements/images.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"

using namespace essai_kit;
using moteur::Testeur;

namespace {
// Two stroked segments crossing at the centre of the 24-unit box; later tests probe their edges.
const std::string plus = "<path d=\"M5 12h14\"/><path d=\"M12 5v14\"/>";

// Reads the generated SVG of the first `Svg` node, which holds the colour actually chosen for the
// stroke.
std::string documentDe(Testeur& t) {
    return static_cast<const moteur::Svg&>(t.parType<moteur::Svg>()->element()).document.toStdString();
}
} // namespace

// `document` wraps the markup in a 24 × 24 SVG root, stroke-only with round caps and joins.
TEST(KitIcone, Document) {
    const std::string d = Icone::document(plus, Couleurs::encre).toStdString();
    EXPECT_EQ(d, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
                 "fill=\"none\" stroke=\"#10204f\" stroke-opacity=\"1.0\" stroke-width=\"2\" "
                 "stroke-linecap=\"round\" stroke-linejoin=\"round\">" +
                     plus + "</svg>");
    // Half transparent: the opacity apart, the colour without its alpha.
    const std::string demi = Icone::document(plus, QColor::fromRgba(0x801F4FD1)).toStdString();
    // The colour is written as #rrggbb with the alpha dropped.
    EXPECT_NE(demi.find("stroke=\"#1f4fd1\""), std::string::npos);
    // Alpha 0x80 is 128, and 128 / 255 = 0.50196…, so only the prefix is compared.
    EXPECT_NE(demi.find("stroke-opacity=\"0.50196"), std::string::npos);
}

// With no colour given, the icon takes the colour of the surrounding default text style.
TEST(KitIcone, CouleurAmbiante) {
    Testeur t({100, 100}, 1);
    // No colour inside a white text style: white; with neither, ink.
    t.monter(moteur::cree<moteur::StyleTexteDefaut>(moteur::StyleTexte{.couleur = QColor(Qt::white)},
                                                    place(0, 0, moteur::cree<Icone>(plus, 24))));
    EXPECT_NE(documentDe(t).find("stroke=\"#ffffff\""), std::string::npos);
    t.monter(place(0, 0, moteur::cree<Icone>(plus, 24)));
    EXPECT_NE(documentDe(t).find("stroke=\"#10204f\""), std::string::npos);
}

TEST(KitIcone, PixelsEntiers) {
    const struct {
        double taille, r, echelle;
    } cas[] = {{16, 1.5, 1}, {15, 1.25, 15.2 / 15}, {15, 1.75, 26 / 1.75 / 15}, {24, 1, 1}, {13, 2, 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.taille << " à r = " << c.r);
        Testeur t({100, 100}, c.r);
        // 10.3 puts the icon off the pixel grid at every ratio.
        t.monter(place(10.3, 10.3, moteur::cree<Icone>(plus, c.taille)));
        auto* tr = dynamic_cast<moteur::RenduTransformation*>(t.renduDe(t.parType<moteur::Transformation>()));
        ASSERT_NE(tr, nullptr);
        EXPECT_NEAR(tr->effective().m11(), c.echelle, 1e-9);
        EXPECT_NEAR(tr->effective().m22(), c.echelle, 1e-9);
        // The layout box keeps the requested logical size even when the drawing is scaled.
        EXPECT_EQ(t.rectDe(t.parType<Icone>()).largeur, c.taille);
    }
    // The top-left corner lands on the grid: the 2-unit bar of a 24 px plus covers rows 11 to 13 below
    // the snapped top, exactly where those are whole device pixels.
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({100, 100}, r);
        t.monter(place(10.3, 10.3, moteur::cree<Icone>(plus, 24, std::nullopt, QColor(Qt::black))));
        // Left and top are both 10.3, so one snapped value serves for x and y. The column 8 units
        // in crosses the horizontal bar but not the vertical one.
        const int haut = px(10.3, r), x = haut + int(8 * r);
        EXPECT_TRUE(proche(t.pixel(x, haut + int(12 * r)), QColor(0, 0, 0), 40));
        EXPECT_TRUE(blanc(t.pixel(x, haut + int(10 * r))));
        EXPECT_TRUE(blanc(t.pixel(x, haut + int(std::ceil(14 * r)))));
        if (r == 1 || r == 2) {
            EXPECT_TRUE(proche(t.pixel(x, haut + int(11 * r)), QColor(0, 0, 0), 10));
            EXPECT_TRUE(proche(t.pixel(x, haut + int(13 * r) - 1), QColor(0, 0, 0), 10));
            EXPECT_TRUE(blanc(t.pixel(x, haut + int(11 * r) - 1)));
            EXPECT_TRUE(blanc(t.pixel(x, haut + int(13 * r))));
        }
    }
}

// 18 × 20: the 24-unit box drawn 18 × 18, centred in height.
TEST(KitIcone, BoiteNonCarree) {
    Testeur t({100, 100}, 2);
    // Size 18 in a box 20 high: the 24 units scale by 0.75, leaving (20 − 18) / 2 = 1 above.
    t.monter(place(0, 0, moteur::cree<Icone>(plus, 18, 20.0, QColor(Qt::black))));
    EXPECT_EQ(t.rectDe(t.parType<Icone>()).hauteur, 20);
    EXPECT_TRUE(blanc(t.pixelLogique(9, 3.5))); // the bar starts at 1 + 4 × 0.75 = 4
    EXPECT_FALSE(blanc(t.pixelLogique(9, 4.25)));
    EXPECT_FALSE(blanc(t.pixelLogique(9, 15.75)));
    // The bar ends at 1 + 20 × 0.75 = 16: it runs to y = 19 plus the round cap of 1 unit.
    EXPECT_TRUE(blanc(t.pixelLogique(9, 16.5)));
}

TEST(KitAvatar, Initiales) {
    chargerPolices();
    Testeur t({100, 100}, 1.5);
    t.monter(place(0, 0, moteur::cree<Avatar>("AK", 48, jetons::t18)));
    EXPECT_NE(t.parTexte("AK"), nullptr);
    EXPECT_EQ(t.rectDe(t.parType<Avatar>()).largeur, 48);
    // Near the top of the 48-px avatar the yellow fill shows, while the corner at (2, 2) stays
    // page white.
    EXPECT_TRUE(proche(t.pixelLogique(24, 4), QColor(0xFF, 0xD2, 0x3F)));
    EXPECT_TRUE(blanc(t.pixelLogique(2, 2)));
}
