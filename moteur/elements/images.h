// Pictures: SVG from markup or an asset file, raster images decoded from bytes.
#pragma once

#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/images.h"

namespace moteur {

class Svg : public ElementRenduFeuille {
public:
    // `document`: SVG markup, or the path of an SVG file.
    Svg(QByteArray document, std::optional<double> largeur = {}, std::optional<double> hauteur = {},
        Cle cle = {})
        : ElementRenduFeuille(std::move(cle)), document(std::move(document)), largeur(largeur),
          hauteur(hauteur) {}
    static std::shared_ptr<const Svg> fichier(const QString& chemin, std::optional<double> largeur = {},
                                              std::optional<double> hauteur = {});
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    QByteArray document;
    std::optional<double> largeur, hauteur;
};

// A raster image decoded once from its bytes (PNG, JPEG…); undecodable bytes paint nothing.
class ImageBrute : public ElementRenduFeuille {
public:
    ImageBrute(const QByteArray& octets, std::optional<double> largeur = {},
               std::optional<double> hauteur = {}, Ajustement ajustement = Ajustement::contenir,
               Cle cle = {});
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    QImage image;
    std::optional<double> largeur, hauteur;
    Ajustement ajustement;
};

} // namespace moteur
