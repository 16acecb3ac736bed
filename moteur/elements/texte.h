// Text in the element tree: the paragraph box (a `Paragraphe` laid out at the offered width), the
// plain and rich text elements, and the default text style that descendants inherit.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/herite.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/rendu.h"
#include "moteur/texte/paragraphe.h"

namespace moteur {

// Size: the paragraph's own (its text held between the widths offered), within the constraints.
// Baseline: the first line's. Hit anywhere in its box. Its painting reaches where its glyphs and
// their shadows do, also past its box.
class RenduParagraphe : public RenduBoite {
public:
    RenduParagraphe(SpanTexte texte, OptionsParagraphe options, StyleTexte base);
    ~RenduParagraphe() override;
    void definir(const SpanTexte& texte, const OptionsParagraphe& options, const StyleTexte& base);
    const Paragraphe& paragraphe() const { return *m_paragraphe; }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override { return calculerHauteurMin(l); }
    std::optional<double> calculerLigneDeBase() override;
    std::optional<double> calculerLigneDeBaseSeche(const Contraintes& c) override;
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool testerSoi(Decalage) override { return true; }
    Marges debordPeinture() const override;
    void oublierCaches() override;

private:
    // A second paragraph answers the measures at other widths, so the laid-out one stays as painted.
    Paragraphe& mesure(double largeurMax, double largeurMin = 0);
    SpanTexte m_texte;
    OptionsParagraphe m_options;
    StyleTexte m_base;
    std::unique_ptr<Paragraphe> m_paragraphe;
    std::unique_ptr<Paragraphe> m_mesure;
};

// The style text inherits from above (merged into each text's own style).
class StyleTexteDefaut : public ElementHerite {
public:
    StyleTexteDefaut(StyleTexte style, PtrElement enfant)
        : ElementHerite(std::move(enfant)), style(std::move(style)) {}
    bool doitNotifier(const ElementHerite& ancien) const override {
        return static_cast<const StyleTexteDefaut&>(ancien).style != style;
    }
    // The inherited style at `ctx` (empty when there is none); `ctx` depends on it.
    static StyleTexte de(Contexte& ctx);
    // `style` merged over the inherited one, for `enfant`.
    static PtrElement fusionner(Contexte& ctx, const StyleTexte& style, PtrElement enfant);
    StyleTexte style;
};

// The paragraph box itself, with its base style given (no lookup of the inherited one).
class ParagrapheBrut : public ElementRenduFeuille {
public:
    ParagrapheBrut(SpanTexte texte, OptionsParagraphe options = {}, StyleTexte base = {}, Cle cle = {})
        : ElementRenduFeuille(std::move(cle)), texte(std::move(texte)), options(std::move(options)),
          base(std::move(base)) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    std::optional<std::string> texteAffiche() const override { return texte.textePlat().toStdString(); }
    // A plain text by default.
    bool remplirSemantique(const Noeud& n, InfosSemantiques& s) const override;
    SpanTexte texte;
    OptionsParagraphe options;
    StyleTexte base;
};

// Rich text under the inherited default style.
class TexteRiche : public ElementSansEtat {
public:
    TexteRiche(SpanTexte texte, OptionsParagraphe options = {}, Cle cle = {})
        : ElementSansEtat(std::move(cle)), texte(std::move(texte)), options(std::move(options)) {}
    PtrElement construire(Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return texte.textePlat().toStdString(); }
    SpanTexte texte;
    OptionsParagraphe options;
};

// One run of text in one style, under the inherited default style.
class TexteSimple : public TexteRiche {
public:
    TexteSimple(const std::string& texte, StyleTexte style = {}, OptionsParagraphe options = {}, Cle cle = {})
        : TexteRiche(SpanTexte(QString::fromStdString(texte), std::move(style)), std::move(options),
                     std::move(cle)) {}
};

} // namespace moteur
