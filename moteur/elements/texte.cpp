/*
 * Implements the paragraph box and the text elements. `RenduParagraphe` keeps two `Paragraphe`
 * objects built from the same text, options and base style. `m_paragraphe` is laid out at the
 * box's constraints, then painted and used for baselines and ink. `m_mesure` answers the dry-size,
 * height and dry-baseline queries at any other width, so measuring never re-lays out what is
 * painted. `TexteRiche` reads the inherited default style and builds a `ParagrapheBrut`. That
 * element creates or updates the box and exposes its plain text as static-text semantics.
 */
#include "moteur/elements/texte.h"

#include "moteur/elements/semantique.h"
#include "moteur/rendu/contexte_peinture.h"

#include <algorithm>

namespace moteur {

RenduParagraphe::RenduParagraphe(SpanTexte texte, OptionsParagraphe options, StyleTexte base)
    : m_texte(std::move(texte)), m_options(std::move(options)), m_base(std::move(base)),
      m_paragraphe(std::make_unique<Paragraphe>(m_texte, m_options, m_base)) {}

RenduParagraphe::~RenduParagraphe() = default;

void RenduParagraphe::definir(const SpanTexte& texte, const OptionsParagraphe& options,
                              const StyleTexte& base) {
    // Identical inputs return early: nothing is rebuilt, and no layout or paint is requested.
    if (texte == m_texte && options == m_options && base == m_base) return;
    m_texte = texte;
    m_options = options;
    m_base = base;
    // The painted paragraph is rebuilt now. The measuring one is dropped and rebuilt lazily by the
    // next measure.
    m_paragraphe = std::make_unique<Paragraphe>(m_texte, m_options, m_base);
    m_mesure.reset();
    marquerMiseEnPage();
    marquerPeinture();
}

// Each call lays `m_mesure` out again, so the returned reference holds the last width asked until
// the next call.
Paragraphe& RenduParagraphe::mesure(double largeurMax, double largeurMin) {
    if (!m_mesure) m_mesure = std::make_unique<Paragraphe>(m_texte, m_options, m_base);
    m_mesure->mettreEnPage(largeurMax, largeurMin);
    return *m_mesure;
}

void RenduParagraphe::oublierCaches() {
    // The fresh paragraph is not laid out until the next `executerMiseEnPage`.
    m_paragraphe = std::make_unique<Paragraphe>(m_texte, m_options, m_base);
    m_mesure.reset();
}

void RenduParagraphe::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    m_paragraphe->mettreEnPage(c.maxLargeur, c.minLargeur);
    // The paragraph's own size is clamped to the constraints: a text 120 wide under a minimum
    // width of 200 gives a box 200 wide.
    definirTaille(c.contraindre({m_paragraphe->largeur(), m_paragraphe->hauteur()}));
}

Taille RenduParagraphe::calculerTailleSeche(const Contraintes& c) {
    const Paragraphe& p = mesure(c.maxLargeur, c.minLargeur);
    return c.contraindre({p.largeur(), p.hauteur()});
}

// Both intrinsic widths ignore the height argument and read the painted paragraph.
double RenduParagraphe::calculerLargeurMin(double) {
    return m_paragraphe->largeurIntrinsequeMin();
}
double RenduParagraphe::calculerLargeurMax(double) {
    return m_paragraphe->largeurIntrinsequeMax();
}
// The text wraps at `l` with no minimum width; `calculerHauteurMax` returns this same value.
double RenduParagraphe::calculerHauteurMin(double l) {
    return mesure(l).hauteur();
}

std::optional<double> RenduParagraphe::calculerLigneDeBase() {
    return m_paragraphe->premiereLigneDeBase();
}

std::optional<double> RenduParagraphe::calculerLigneDeBaseSeche(const Contraintes& c) {
    return mesure(c.maxLargeur, c.minLargeur).premiereLigneDeBase();
}

void RenduParagraphe::peindreContenu(ContextePeinture& ctx, Decalage d) {
    m_paragraphe->peindre(ctx.peintre(), d.qt());
}

// Overflow is only the part of the ink outside the box. Ink from -2 to 104 in a 100-wide box gives
// 2 on the left and 4 on the right. Sides that stay inside give 0.
Marges RenduParagraphe::debordPeinture() const {
    const QRectF e = m_paragraphe->encre();
    if (e.isEmpty()) return {};
    const Taille t = taille();
    return {std::max(0.0, -e.left()), std::max(0.0, -e.top()), std::max(0.0, e.right() - t.largeur),
            std::max(0.0, e.bottom() - t.hauteur)};
}

StyleTexte StyleTexteDefaut::de(Contexte& ctx) {
    // Registers a dependency on the nearest `StyleTexteDefaut`; with none above, an empty default
    // style is used.
    const StyleTexteDefaut* s = ctx.dependreDe<StyleTexteDefaut>();
    return s ? s->style : StyleTexte{};
}

PtrElement StyleTexteDefaut::fusionner(Contexte& ctx, const StyleTexte& style, PtrElement enfant) {
    // Descendants of `enfant` see the merged style, so nested merges accumulate.
    return cree<StyleTexteDefaut>(de(ctx).fusionner(style), std::move(enfant));
}

std::unique_ptr<RenduBoite> ParagrapheBrut::creerRendu() const {
    return std::make_unique<RenduParagraphe>(texte, options, base);
}

void ParagrapheBrut::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduParagraphe&>(r).definir(texte, options, base);
}

PtrElement TexteRiche::construire(Contexte& ctx) const {
    return cree<ParagrapheBrut>(texte, options, StyleTexteDefaut::de(ctx));
}

// Returning true makes every plain paragraph carry an entry, labelled with its flattened text.
bool ParagrapheBrut::remplirSemantique(const Noeud&, InfosSemantiques& s) const {
    s.role = RoleSemantique::texte;
    s.libelle = texte.textePlat().toStdString();
    return true;
}

} // namespace moteur
