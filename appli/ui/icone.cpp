/*
 * Builds line icons by wrapping stroke markup in a 24 × 24 SVG document. The stroke colour and
 * opacity come from an explicit colour or else from the ambient text style, and the icon is drawn
 * at the requested size, scaled so the drawn size lands on whole device pixels. The avatar draws
 * heavy initials centred in a yellow circle of the given diameter.
 */
#include "ui/icone.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/decalage_texte.h"
#include "ui/texte.h"

#include "moteur/base/accrochage.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/images.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"

#include <charconv>

namespace {
// The shortest decimal form that reads back as the same number, always with a fraction ("1.0").
std::string decimal(double v) {
    // The shortest round-trip form of a double needs at most 24 characters, so 32 leaves room.
    char tampon[32];
    auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, v);
    std::string s(tampon, fin);
    // A form with neither '.' nor an exponent gets ".0": 1.0 prints as "1" and becomes "1.0",
    // while "0.5" and "1e+300" stay as they are.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}
} // namespace

QByteArray Icone::document(const std::string& trace, const QColor& c) {
    // Each channel is written as two lowercase hex digits, zero-padded, so (255, 8, 0) gives
    // "#ff0800". Alpha is kept out of the colour and goes into stroke-opacity as alpha / 255, so
    // 128 gives about 0.502.
    const QString hex = QStringLiteral("#%1%2%3")
                            .arg(c.red(), 2, 16, QChar('0'))
                            .arg(c.green(), 2, 16, QChar('0'))
                            .arg(c.blue(), 2, 16, QChar('0'));
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
        "fill=\"none\" stroke=\"" +
        hex.toStdString() + "\" stroke-opacity=\"" + decimal(c.alpha() / 255.0) +
        "\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + trace + "</svg>";
    return QByteArray::fromStdString(svg);
}

QColor Icone::couleurEffective(moteur::Contexte& ctx) const {
    // An explicit colour wins over the ambient text style, and ink is used only when the style
    // sets no colour.
    if (couleur) return *couleur;
    const moteur::StyleTexte ambiant = moteur::StyleTexteDefaut::de(ctx);
    return ambiant.couleur.value_or(Couleurs::encre);
}

moteur::PtrElement Icone::construire(moteur::Contexte& ctx) const {
    const double r = moteur::DonneesMedia::de(ctx).ratio;
    const double w = taille, h = hauteur.value_or(taille);
    // Each scale is the snapped size over the requested size, applied about the top-left corner. A
    // zero or negative size keeps a scale of 1, which avoids dividing by zero.
    const double sx = w > 0 ? moteur::accrocher(w, r) / w : 1, sy = h > 0 ? moteur::accrocher(h, r) / h : 1;
    // Scaled from its top-left corner so that its drawn size is a whole number of device pixels.
    const moteur::PtrElement dessin = moteur::Transformation::echelle(
        sx, sy, {}, moteur::cree<moteur::Svg>(document(trace, couleurEffective(ctx)), w, h));
    return moteur::cree<DecalageTexte>(std::nullopt, std::nullopt, r,
                                       moteur::cree<moteur::BoiteTaillee>(w, h, dessin));
}

moteur::PtrElement Avatar::construire(moteur::Contexte&) const {
    return boite(
        {.alignement = moteur::Alignement::centre(),
         .decoration = moteur::DecorationBoite{.couleur = Couleurs::jaune.rgba(), .forme = moteur::Forme::cercle},
         .largeur = diametre,
         .hauteur = diametre,
         .enfant =
             texte(initiales,
                   {.style = jetons::texte(taillePolice, {.couleur = Couleurs::encre, .graisse = 800})})});
}
