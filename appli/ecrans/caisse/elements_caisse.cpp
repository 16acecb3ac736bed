/*
 * Builds the tap targets and accessibility wrappers used by the register's dialogs, plus the
 * reading of amount fields. `toucher` is the base: an opaque gesture detector carrying the key.
 * `boutonTouchable`, `caseTouchable`, `lienTexte` and the round button wrap it in semantics given
 * the same handler, so a tap and an accessibility activation run the same code. `montantSaisi`
 * turns a digits-only field into an amount.
 */
#include "ecrans/caisse/elements_caisse.h"

#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"

#include <QString>

using namespace moteur;

PtrElement toucher(PtrElement enfant, std::function<void()> onTap, Cle cle) {
    auto d = std::make_shared<DetecteurGestes>(std::move(enfant), std::move(cle));
    // Opaque, so a tap anywhere in the child's area counts, not only on its painted parts.
    d->comportement = Comportement::opaque;
    d->surTape = std::move(onTap);
    return d;
}

PtrElement boutonTouchable(std::string libelle, PtrElement enfant, std::function<void()> onTap, Cle cle) {
    // `onTap` is passed twice on purpose, once to the detector and once to the semantics, so it is
    // copied rather than moved here.
    return Semantique::bouton(std::move(libelle), toucher(std::move(enfant), onTap, std::move(cle)), onTap);
}

PtrElement caseTouchable(bool cochee, PtrElement enfant, std::function<void()> onTap, Cle cle) {
    return cree<Semantique>(
        InfosSemantiques{.role = RoleSemantique::caseACocher, .coche = cochee, .surAppui = onTap},
        toucher(std::move(enfant), onTap, std::move(cle)));
}

PtrElement lienTexte(std::string texte, std::function<void()> onTap, Cle cle) {
    auto t = ::texte(std::move(texte),
                     {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::primaire, .graisse = 800})});
    return Semantique::bouton(
        {}, toucher(cree<Aligner>(Alignement::centreGauche(), std::move(t), 1.0), onTap, std::move(cle)),
        onTap);
}

namespace {

// The round button: its text for accessibility is its spoken label alone.
class Rond : public ElementSansEtat {
public:
    Rond(std::string symbole, std::string libelle, double diametre, std::function<void()> onTap, Cle cle)
        : ElementSansEtat(std::move(cle)), symbole(std::move(symbole)), libelle(std::move(libelle)),
          diametre(diametre), onTap(std::move(onTap)) {}
    PtrElement construire(Contexte&) const override {
        auto rond = boite({.alignement = Alignement::centre(),
                           .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fond.rgba()),
                                                         .forme = Forme::cercle},
                           .largeur = diametre,
                           .hauteur = diametre,
                           .enfant = ::texte(symbole, {.style = jetons::texte(jetons::t20, {.graisse = 800})})});
        // One button named by its spoken label, never by its symbol.
        if (!onTap) return Semantique::bouton(libelle, rond, {}, false);
        return Semantique::bouton(libelle, toucher(std::move(rond), onTap), onTap);
    }
    // The displayed text is the spoken label, so the "−" or "+" symbol is never what gets read
    // out.
    std::optional<std::string> texteAffiche() const override { return libelle; }
    std::string symbole, libelle;
    double diametre;
    std::function<void()> onTap;
};

} // namespace

PtrElement boutonRond(std::string symbole, std::string libelle, double diametre, std::function<void()> onTap,
                      Cle cle) {
    return cree<Rond>(std::move(symbole), std::move(libelle), diametre, std::move(onTap), std::move(cle));
}

std::optional<int64_t> montantSaisi(const std::string& texte) {
    // An empty field counts as 0, which callers use as "nothing typed yet".
    if (texte.empty()) return 0;
    // Signs, spaces and separators are rejected. At most 18 digits keeps the value below the
    // 64-bit limit, so `stoll` cannot go out of range: "1500" gives 1500 and "15 00" gives none.
    if (texte.size() > 18 || texte.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(texte);
}
