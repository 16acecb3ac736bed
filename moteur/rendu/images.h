// Pictures: an SVG document (text or asset) and a raster image decoded from bytes, fitted into the box.
#pragma once

#include "moteur/rendu/rendu.h"

#include <QByteArray>
#include <QImage>
#include <memory>

class QSvgRenderer;

namespace moteur {

enum class Ajustement { contenir, couvrir, remplir };

// Where a picture of natural size `naturelle` is drawn inside `boite` (centred).
Rect placerImage(Ajustement a, Taille naturelle, const Rect& boite);

// Without a width and a height the box takes the document's natural size, within the constraints.
class RenduSvg : public RenduBoite {
public:
    RenduSvg();
    ~RenduSvg() override;
    // The document as text (markup) or the path of a file; an unreadable document paints nothing.
    void definirDocument(const QByteArray& svg);
    void definirTaillesVoulues(std::optional<double> largeur, std::optional<double> hauteur);
    bool valide() const;

protected:
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMax(double h) override;
    double calculerLargeurMin(double h) override { return calculerLargeurMax(h); }
    double calculerHauteurMax(double l) override;
    double calculerHauteurMin(double l) override { return calculerHauteurMax(l); }
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    Taille naturelle() const;
    QByteArray m_document;
    std::unique_ptr<QSvgRenderer> m_rendu;
    std::optional<double> m_largeur, m_hauteur;
};

class RenduImage : public RenduBoite {
public:
    void definirImage(const QImage& image);
    void definirTaillesVoulues(std::optional<double> largeur, std::optional<double> hauteur);
    void definirAjustement(Ajustement a) {
        if (changer(m_ajustement, a)) marquerPeinture();
    }
    const QImage& image() const { return m_image; }

protected:
    Taille calculerTailleSeche(const Contraintes& c) override;
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    QImage m_image;
    std::optional<double> m_largeur, m_hauteur;
    Ajustement m_ajustement = Ajustement::contenir;
};

} // namespace moteur
