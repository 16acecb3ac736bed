// The owner kit's page elements: headers, white cards, key figures, badges and alert boxes, link
// buttons, separated lists, the empty, error and loading states, the brand mark of the owner
// shell, and a box that lets a wide table reach past its card. All stateless: they show their
// fields and report taps to their callbacks. Colours are `CouleursPatron`, sizes `jetons::t`.
#pragma once

#include "theme/jetons.h"
#include "ui/mesure_textes.h"

#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <QColor>

#include <functional>
#include <optional>
#include <string>

namespace patron {

// An empty box of that size, a gap in a row or a column.
moteur::PtrElement espace(double largeur, double hauteur);
// A column of `enfants`, `ecart` apart, as tall as they are and as wide as its parent.
moteur::PtrElement pile(moteur::Enfants enfants, double ecart = 0);

// A text in bold (800) at `taille`, in `couleur` (ink by default).
moteur::PtrElement texteGras(std::string texte, jetons::Taille taille = jetons::t(15),
                             std::optional<QColor> couleur = {});
// A text in the muted colour at `taille`.
moteur::PtrElement texteAttenue(std::string texte, jetons::Taille taille);

// Whether the screen above `ctx` is wide (768 logical px or more).
bool ecranLarge(moteur::Contexte& ctx);

enum class TonBadge { gris, vert, alerte, attente, bleu };
enum class TonAlerte { attente, alerte, info };
// "TonBadge.vert", "TonAlerte.info".
std::string nomTon(TonBadge ton);
std::string nomTon(TonAlerte ton);

// The page's title (display font, 30 px wide, 26 px narrow), its subtitle, and an action beside
// them that wraps under them when the width is short; 16 px below.
struct ChampsEntetePatron {
    std::string titre;
    std::optional<std::string> sousTitre;
    moteur::PtrElement action;
};
class EntetePatron : public moteur::ElementSansEtat, public ChampsEntetePatron {
public:
    explicit EntetePatron(ChampsEntetePatron champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsEntetePatron(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// A white card that fills the width: an optional title row (title, action) over its content.
// `actionEtiree`: the action takes the rest of the row (filters in a narrow card's header).
struct ChampsCartePatron {
    std::optional<std::string> titre;
    moteur::PtrElement action;
    moteur::PtrElement contenu;
    bool actionEtiree = false;
};
class CartePatron : public moteur::ElementSansEtat, public ChampsCartePatron {
public:
    explicit CartePatron(ChampsCartePatron champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsCartePatron(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// A small label in the colours of its tone.
class BadgePatron : public moteur::ElementSansEtat {
public:
    BadgePatron(std::string texte, TonBadge ton, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), texte(std::move(texte)), ton(ton) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return texte; }
    std::string texte;
    TonBadge ton;
    // Its two intrinsic widths, from its text's, without building it.
    static MesureTextes::Largeurs largeurs(MesureTextes& mesure, const std::string& texte);
};

// A full-width box with a 2-px border in the colours of its tone, an optional icon before the
// text; a tap anywhere calls `onTap` (the text is underlined then, unless there is an icon).
struct ChampsAlertePatron {
    std::string texte;
    TonAlerte ton = TonAlerte::attente;
    std::optional<std::string> icone; // SVG shapes in a 24-unit box
    std::optional<QColor> couleurIcone;
    std::function<void()> onTap;
};
class AlertePatron : public moteur::ElementSansEtat, public ChampsAlertePatron {
public:
    explicit AlertePatron(ChampsAlertePatron champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsAlertePatron(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// A key figure on a white tile, its label under it.
class Chiffre : public moteur::ElementSansEtat {
public:
    Chiffre(std::string valeur, std::string libelle, std::optional<QColor> couleur = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), valeur(std::move(valeur)), libelle(std::move(libelle)),
          couleur(couleur) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string valeur;
    std::string libelle;
    std::optional<QColor> couleur;
};

// A button drawn as a link, at least 44 high; without `onTap` it is disabled (half opacity).
struct ChampsBoutonLien {
    std::string libelle;
    std::optional<std::string> icone; // SVG shapes, drawn at 16 px before the label
    std::function<void()> onTap;
    std::optional<QColor> couleur; // blue by default
};
class BoutonLien : public moteur::ElementSansEtat, public ChampsBoutonLien {
public:
    explicit BoutonLien(ChampsBoutonLien champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsBoutonLien(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    // The intrinsic widths of a link without icon, from its label's, without building it.
    static MesureTextes::Largeurs largeurs(MesureTextes& mesure, const std::string& libelle);
};

// The yellow call-to-action link of what opens outside the application, 44 high.
class LienJaune : public moteur::ElementSansEtat {
public:
    LienJaune(std::string libelle, std::function<void()> onTap, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), libelle(std::move(libelle)), onTap(std::move(onTap)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string libelle;
    std::function<void()> onTap;
};

// Rows stretched to the width with a 2-px canvas band between two rows; nothing when empty. A lazy
// list: only the rows the page's scroll view shows (plus a margin) are built, laid out and painted,
// from `enfants`, or from `ligne` for `nombre` rows when a list is too long to make every element.
class ListeSeparee : public moteur::ElementSansEtat {
public:
    using ConstructeurLigne = std::function<moteur::PtrElement(int index)>;
    explicit ListeSeparee(moteur::Enfants enfants, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), enfants(std::move(enfants)) {}
    ListeSeparee(int nombre, ConstructeurLigne ligne, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), nombre(nombre), ligne(std::move(ligne)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    moteur::Enfants enfants;
    int nombre = 0;
    ConstructeurLigne ligne;
};

// The empty state of a list or page: a title and an optional text in a dashed white box.
class VidePatron : public moteur::ElementSansEtat {
public:
    explicit VidePatron(std::string titre, std::optional<std::string> texte = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), titre(std::move(titre)), texte(std::move(texte)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string titre;
    std::optional<std::string> texte;
};

// The error state of a page or card: the message in dark red on pale red, and "Réessayer" when a
// retry is given.
class ErreurPatron : public moteur::ElementSansEtat {
public:
    explicit ErreurPatron(std::string message, std::function<void()> reessayer = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), message(std::move(message)), reessayer(std::move(reessayer)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string message;
    std::function<void()> reessayer;
};

// The loading row "Chargement…".
class ChargementPatron : public moteur::ElementSansEtat {
public:
    explicit ChargementPatron(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};

// The brand mark on a dark background: the small icon, "Brasto" and, under it, `nom` on one line.
class MarquePatron : public moteur::ElementSansEtat {
public:
    explicit MarquePatron(std::optional<std::string> nom = {}, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), nom(std::move(nom)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> nom;
};

// Lays its child out `cote` px wider on each side than itself and lets it overflow there; as
// high as the child, whatever the parent's height.
class RenduDeborde : public moteur::RenduBoiteEnfant {
public:
    explicit RenduDeborde(double cote) : m_cote(cote) {}
    void definirCote(double cote) {
        if (moteur::changer(m_cote, cote)) marquerMiseEnPage();
    }
    double cote() const { return m_cote; }

protected:
    void executerMiseEnPage() override;
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override;

private:
    double m_cote;
};

class Deborde : public moteur::ElementRenduEnfant {
public:
    Deborde(double cote, moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), cote(cote) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    double cote;
};

} // namespace patron
