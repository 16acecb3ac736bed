// Line icons given as the SVG markup of their strokes in a 24-unit box (stroke 2, round caps and
// joins, in the text colour unless told), drawn at whole device pixels; and the initials of a staff
// member in a yellow disc.
#pragma once

#include "theme/jetons.h"

#include "moteur/elements/composants.h"

#include <QColor>
#include <string>

// Strokes shared by several screens.
namespace traces {
inline constexpr const char* telecharger = R"(<path d="M12 3v12"/><path d="m7 10 5 5 5-5"/><path d="M5 21h14"/>)";
inline constexpr const char* corbeille = R"(<path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3"/>)";
inline constexpr const char* image =
    R"(<rect x="3" y="3" width="18" height="18" rx="2"/><circle cx="9" cy="9" r="2"/><path d="m21 15-5-5L5 21"/>)";
inline constexpr const char* appareilPhoto =
    R"(<path d="M4 7h3l2-3h6l2 3h3a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z"/><circle cx="12" cy="13" r="4"/>)";
} // namespace traces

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
