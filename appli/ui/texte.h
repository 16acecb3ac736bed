// The text of every staff screen: a paragraph placed on the baseline a browser computes for its font,
// size and line height and snapped to device pixels (as `Decale` does), optionally underlined one
// bar per line at an offset and thickness that follow the font size.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"
#include "moteur/texte/paragraphe.h"

#include <QColor>

struct ChampsTexte {
    std::optional<moteur::StyleTexte> style; // merged into the ambient default style
    std::optional<moteur::AlignementTexte> alignement;
    std::optional<int> lignesMax;
    std::optional<moteur::Debordement> debordement;
    std::optional<bool> retourLigne;              // none: wrap
    std::optional<moteur::StyleTexte> styleLigne; // fixes the line box and the baseline metrics
    bool souligne = false;
};

class Texte : public moteur::ElementSansEtat, public ChampsTexte {
public:
    Texte(std::string texte, ChampsTexte champs = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsTexte(std::move(champs)), texte(std::move(texte)) {}
    Texte(moteur::SpanTexte riche, ChampsTexte champs = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsTexte(std::move(champs)), riche(std::move(riche)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override;

    // The style that sets the baseline and the line box: `styleLigne`, else the ambient style
    // merged with `style` (and with the rich text's own style).
    moteur::StyleTexte styleEffectif(moteur::Contexte& ctx) const;

    std::optional<std::string> texte;
    std::optional<moteur::SpanTexte> riche;
};

inline std::shared_ptr<const Texte> texte(std::string t, ChampsTexte champs = {}, moteur::Cle cle = {}) {
    return moteur::cree<Texte>(std::move(t), std::move(champs), std::move(cle));
}

// Puts `enfant` (a paragraph or a text input in `style`) on the browser's baseline of `style`.
class Decale : public moteur::ElementSansEtat {
public:
    Decale(moteur::StyleTexte style, moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), style(std::move(style)), enfant(std::move(enfant)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    // What it builds for `style` and `enfant`, for a text building it without a node of its own.
    static moteur::PtrElement placer(moteur::Contexte& ctx, const moteur::StyleTexte& style,
                                     moteur::PtrElement enfant);
    // The line height rounded to 1/64 px, none without a size and a height factor.
    static std::optional<double> ligne(const moteur::StyleTexte& s);
    moteur::StyleTexte style;
    moteur::PtrElement enfant;
};

namespace kit {

// Underlines the paragraph below it: one bar per visual line, max(1, round(size / 10)) below the
// first line's rounded baseline and max(1, round(size / 20)) thick.
class RenduSouligne : public moteur::RenduBoiteEnfant {
public:
    RenduSouligne(double taille, QColor couleur) : m_taille(taille), m_couleur(couleur) {}
    void definirTaille(double t) {
        if (moteur::changer(m_taille, t)) marquerPeinture();
    }
    void definirCouleur(QColor c) {
        if (moteur::changer(m_couleur, c)) marquerPeinture();
    }
    // The bars in this box's coordinates, found from the current layout.
    std::vector<QRectF> barres() const;

protected:
    void peindreContenu(moteur::ContextePeinture& ctx, moteur::Decalage d) override;

private:
    double m_taille;
    QColor m_couleur;
};

class Souligne : public moteur::ElementRenduEnfant {
public:
    Souligne(double taille, QColor couleur, moteur::PtrElement enfant)
        : ElementRenduEnfant(std::move(enfant)), taille(taille), couleur(couleur) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    double taille;
    QColor couleur;
};

} // namespace kit
