/*
 * Builds the staff text element and its underline. Texte works out one effective style, turns its
 * plain or rich content into a single span laid out by a raw paragraph, and may wrap that
 * paragraph in an underline. It then hands the result to Decale::placer, which wraps it in a
 * DecalageTexte with the baseline style, the rounded line height and the device ratio. At paint
 * time, the underline box walks down to the first paragraph under it, reads the laid-out lines and
 * paints one bar per visual line over its painted child. Souligne creates that box and updates it,
 * and the box asks for a repaint only when its size or colour actually changes.
 */
#include "ui/texte.h"

#include "ui/decalage_texte.h"

#include "moteur/elements/media.h"
#include "moteur/elements/texte.h"
#include "moteur/rendu/contexte_peinture.h"
#include "theme/jetons.h"

#include <cmath>
#include <map>

using moteur::PtrElement;
using moteur::StyleTexte;

// A styleLigne wins outright. Otherwise the ambient default is merged with style and then with the
// rich span's own style, in that order. The rich style is only merged when there is no plain text.
StyleTexte Texte::styleEffectif(moteur::Contexte& ctx) const {
    if (styleLigne) return *styleLigne;
    StyleTexte e = moteur::StyleTexteDefaut::de(ctx);
    if (style) e = e.fusionner(*style);
    if (riche && !texte) e = e.fusionner(riche->style);
    return e;
}

// Plain text is returned as is, rich text is flattened to its plain characters, and with neither
// there is no text.
std::optional<std::string> Texte::texteAffiche() const {
    if (texte) return texte;
    if (riche) return riche->textePlat().toStdString();
    return std::nullopt;
}

PtrElement Texte::construire(moteur::Contexte& ctx) const {
    const StyleTexte e = styleEffectif(ctx);

    moteur::OptionsParagraphe options;
    // With a styleLigne, the strut takes its family, size, height and weight with interligneEgal
    // set, so the line box follows that style rather than the span's own glyphs.
    if (styleLigne)
        options.strut = moteur::Strut{.famille = styleLigne->famille,
                                      .taille = styleLigne->taille,
                                      .hauteur = styleLigne->hauteur,
                                      .graisse = styleLigne->graisse,
                                      .interligneEgal = true};
    if (alignement) options.alignement = *alignement;
    if (retourLigne) options.retourLigne = *retourLigne;
    if (debordement) options.debordement = *debordement;
    // Copied even when empty, unlike the other options, which keep the paragraph defaults when
    // unset.
    options.lignesMax = lignesMax;

    // Three cases. Plain text becomes a span in style, or in an empty style. Rich content with a
    // style becomes a text-less parent span in that style, holding the rich span as its only
    // child. Rich content alone is used directly. Where no rich span exists, an empty one stands
    // in.
    moteur::SpanTexte span =
        texte   ? moteur::SpanTexte(QString::fromStdString(*texte), style.value_or(StyleTexte{}))
        : style ? moteur::SpanTexte(QString(), *style, {riche.value_or(moteur::SpanTexte{})})
                : riche.value_or(moteur::SpanTexte{});
    // What `Decale` over a `TexteRiche` would build, without their two component nodes: a card
    // holds some twenty texts, and every node is built, mounted and unmounted with it.
    PtrElement contenu = moteur::cree<moteur::ParagrapheBrut>(std::move(span), std::move(options),
                                                              moteur::StyleTexteDefaut::de(ctx));
    // The bars follow the effective size, or 16 when it has none, and its colour, or ink when it
    // has none.
    if (souligne)
        contenu = moteur::cree<kit::Souligne>(e.taille.value_or(16),
                                              e.couleur.value_or(Couleurs::encre), contenu);
    // Placed with the effective style rather than style, so a styleLigne also sets the baseline.
    return Decale::placer(ctx, e, std::move(contenu));
}

std::optional<double> Decale::ligne(const StyleTexte& s) {
    if (!s.taille || !s.hauteur) return std::nullopt;
    // Example: size 14 and height 1.35 give 18.9; ×64 is 1209.6, rounded to 1210, and /64 gives
    // 18.90625.
    return std::round(*s.taille * *s.hauteur * 64) / 64;
}

PtrElement Decale::placer(moteur::Contexte& ctx, const StyleTexte& style, PtrElement enfant) {
    // The device ratio comes from the ambient media data and is passed on to DecalageTexte along
    // with the baseline and line height.
    const double r = moteur::DonneesMedia::de(ctx).ratio;
    return moteur::cree<DecalageTexte>(jetons::baseChrome(style), ligne(style), r, std::move(enfant));
}

PtrElement Decale::construire(moteur::Contexte& ctx) const {
    return placer(ctx, style, enfant);
}

namespace kit {

namespace {
// Descends through first children only until it meets a paragraph box, and a box without children
// ends the walk with null. visiterEnfants visits every child, but only the first one seen is kept.
const moteur::RenduParagraphe* paragrapheSous(const moteur::RenduBoite* r) {
    while (r) {
        if (auto* p = dynamic_cast<const moteur::RenduParagraphe*>(r)) return p;
        const moteur::RenduBoite* premier = nullptr;
        r->visiterEnfants([&](moteur::RenduBoite& e) {
            if (!premier) premier = &e;
        });
        r = premier;
    }
    return nullptr;
}
} // namespace

std::vector<QRectF> RenduSouligne::barres() const {
    std::vector<QRectF> out;
    const moteur::RenduParagraphe* rp = paragrapheSous(enfant());
    // With no paragraph below, or one not yet sized, no bars are drawn.
    if (!rp || !rp->aUneTaille()) return out;
    const moteur::Paragraphe& p = rp->paragraphe();
    if (!p.misEnPage() || p.textePlat().isEmpty() || p.nombreLignes() == 0) return out;
    // Each bar sits u below the rounded first baseline and is t thick. Size 16 gives u =
    // round(1.6) = 2 and t = round(0.8) = 1. Size 8 gives u = 1, and t = max(1, 0) = 1.
    const double b = std::round(p.premiereLigneDeBase());
    const double u = std::max(1.0, std::round(0.1 * m_taille));
    const double t = std::max(1.0, std::round(0.05 * m_taille));
    // One span per visual line: the selection boxes grouped by their top edge.
    std::map<double, std::pair<double, double>> lignes;
    // Boxes sharing a top edge widen one entry to their leftmost and rightmost edges, and the map
    // keeps the lines sorted by top.
    for (const QRectF& r : p.boitesSelection(0, int(p.textePlat().size()))) {
        auto [it, neuf] = lignes.try_emplace(r.top(), r.left(), r.right());
        if (!neuf) {
            it->second.first = std::min(it->second.first, r.left());
            it->second.second = std::max(it->second.second, r.right());
        }
    }
    // The paragraph's origin is mapped into this box's coordinates, so the bars land under the
    // text even with boxes in between.
    const QPointF o = rp->transformationVers(this).map(QPointF(0, 0));
    for (const auto& [haut, lr] : lignes)
        out.push_back(QRectF(QPointF(o.x() + lr.first, o.y() + haut + b + u),
                             QPointF(o.x() + lr.second, o.y() + haut + b + u + t)));
    return out;
}

void RenduSouligne::peindreContenu(moteur::ContextePeinture& ctx, moteur::Decalage d) {
    // The child is painted first, so the bars are drawn over the text.
    RenduBoiteEnfant::peindreContenu(ctx, d);
    for (const QRectF& r : barres())
        ctx.peintre().fillRect(r.translated(d.dx, d.dy), m_couleur);
}

std::unique_ptr<moteur::RenduBoite> Souligne::creerRendu() const {
    return std::make_unique<RenduSouligne>(taille, couleur);
}

void Souligne::mettreAJourRendu(moteur::RenduBoite& r) const {
    // The cast relies on creerRendu having made this box a RenduSouligne.
    auto& s = static_cast<RenduSouligne&>(r);
    s.definirTaille(taille);
    s.definirCouleur(couleur);
}

} // namespace kit
