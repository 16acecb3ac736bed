// The push button of the staff screens in five variants and two sizes, and the coloured label.
#pragma once

#include "theme/jetons.h"

#include "moteur/base/couleur.h"
#include "moteur/elements/composants.h"

#include <QColor>
#include <functional>

enum class Variante { principal, secondaire, danger, bleu, discret };
enum class TailleBouton { normal, grand };

struct ChampsBouton {
    std::string libelle;
    Variante variante = Variante::principal;
    TailleBouton taille = TailleBouton::normal;
    moteur::PtrElement icone; // shown before the label, 8 px from it
    std::optional<QColor> couleurTexte;
    double espacement = 0;
    std::optional<double> hauteur; // replaces the variant's minimum height
    std::optional<double> retrait; // replaces the variant's side padding
    std::optional<jetons::Taille> tailleTexte;
    bool pleineLargeur = false;
    bool aGauche = false;
    std::function<void()> onTap; // none: disabled
};

class Bouton : public moteur::ElementAvecEtat, public ChampsBouton {
public:
    explicit Bouton(ChampsBouton champs, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), ChampsBouton(std::move(champs)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return libelle; }

    // What the variant and size give, before the optional replacements.
    struct Apparence {
        double hauteurMin, retrait;
        jetons::Taille tailleTexte;
        moteur::Couleur fond;
        std::optional<moteur::Couleur> bordure;
        double epaisseurBordure;
        QColor texte;
        bool titre;
    };
    static Apparence apparence(Variante v, TailleBouton t);
    static constexpr moteur::Duree dureeEnfoncement{80};
};

enum class CouleurBadge { vert, rouge, jaune, bleu, gris };

class Badge : public moteur::ElementSansEtat {
public:
    Badge(std::string texte, CouleurBadge couleur, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), texte(std::move(texte)), couleur(couleur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    // (background, text colour) of a badge colour.
    static std::pair<moteur::Couleur, moteur::Couleur> couleurs(CouleurBadge c);
    std::string texte;
    CouleurBadge couleur;
};
