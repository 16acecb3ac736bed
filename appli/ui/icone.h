// Line icons given as the SVG markup of their strokes in a 24-unit box (stroke 2, round caps and
// joins, in the text colour unless told), drawn at whole device pixels; and the initials of a staff
// member in a yellow disc.
#pragma once

#include "theme/jetons.h"

#include "moteur/elements/composants.h"

#include <QColor>
#include <string>

class Icone : public moteur::ElementSansEtat {
public:
    // `trace`: the shapes only, for example a path with the data "M5 12h14".
    Icone(std::string trace, double taille, std::optional<double> hauteur = {},
          std::optional<QColor> couleur = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), trace(std::move(trace)), taille(taille), hauteur(hauteur),
          couleur(couleur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The SVG document of `trace` stroked in `couleur`.
    static QByteArray document(const std::string& trace, const QColor& couleur);
    // The stroke colour: `couleur`, else the ambient text colour, else ink.
    QColor couleurEffective(moteur::Contexte& ctx) const;

    std::string trace;
    double taille;
    std::optional<double> hauteur;
    std::optional<QColor> couleur;
};

class Avatar : public moteur::ElementSansEtat {
public:
    // `initiales`: as the screens format a member's name (for example "AK").
    Avatar(std::string initiales, double diametre = 40, jetons::Taille taillePolice = jetons::t16,
           moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), initiales(std::move(initiales)), diametre(diametre),
          taillePolice(taillePolice) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string initiales;
    double diametre;
    jetons::Taille taillePolice;
};
