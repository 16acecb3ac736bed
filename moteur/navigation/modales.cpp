/*
 * Builds the modal routes on Route: dialogs and sheets differ only in their fade duration, while
 * menus wrap their content in PositionMenu. RenduPositionMenu takes the whole area and places its
 * child within the margins.
 */
#include "moteur/navigation/modales.h"

#include "moteur/elements/constructeurs.h"

#include <algorithm>

namespace moteur {

std::shared_ptr<Route> routeDialogue(Route::Constructeur page, Barriere barriere, Duree fondu) {
    return std::make_shared<Route>(std::move(page), std::move(barriere), fondu);
}

std::shared_ptr<Route> routeFeuille(Route::Constructeur page, Barriere barriere) {
    return std::make_shared<Route>(std::move(page), std::move(barriere), Duree(0));
}

std::shared_ptr<Route> routeMenu(Rect ancre, LargeurMenu largeur, Route::Constructeur contenu, Duree fondu) {
    auto page = [ancre, largeur, contenu = std::move(contenu)](Contexte& ctx) -> PtrElement {
        return cree<PositionMenu>(ancre, largeur, contenu(ctx));
    };
    // A menu's barrier is transparent, closes the menu when tapped, and carries the label
    // "Fermer".
    return std::make_shared<Route>(std::move(page), Barriere{Couleur(0), true, "Fermer"}, fondu);
}

void RenduPositionMenu::definir(Rect ancre, LargeurMenu largeur) {
    const bool a = changer(m_ancre, ancre);
    // LargeurMenu has no equality operator, so it is compared field by field; layout is marked
    // only when the anchor or the width changed.
    const bool b = m_largeur.min != largeur.min || m_largeur.exacte != largeur.exacte;
    m_largeur = largeur;
    if (a || b) marquerMiseEnPage();
}

Taille RenduPositionMenu::calculerTailleSeche(const Contraintes& c) {
    return c.plusGrande();
}

void RenduPositionMenu::executerMiseEnPage() {
    const Taille zone = contraintes().plusGrande();
    definirTaille(zone);
    if (!m_enfant) return;
    // The child gets the area minus margeMenu on each side, never less than zero.
    const double maxL = std::max(0.0, zone.largeur - 2 * margeMenu);
    const double maxH = std::max(0.0, zone.hauteur - 2 * margeMenu);
    Contraintes c;
    if (m_largeur.exacte) {
        c.minLargeur = c.maxLargeur = std::min(*m_largeur.exacte, maxL);
    } else {
        c.maxLargeur = maxL;
        c.minLargeur = std::min(m_largeur.min, maxL);
    }
    c.minHauteur = 0;
    c.maxHauteur = maxH;
    m_enfant->mettreEnPage(c, true);
    const Taille t = m_enfant->taille();
    const double insetGauche = m_ancre.gauche();
    const double insetDroit = zone.largeur - m_ancre.droite();
    // Example: in a 400-wide area, an anchor from 300 to 350 leaves 300 on the left and 50 on the
    // right, so x = 350 minus the child's width.
    double x = insetGauche > insetDroit ? m_ancre.droite() - t.largeur : m_ancre.gauche();
    double y = m_ancre.haut();
    // The upper bound is raised to at least margeMenu, so a child wider than the area starts at
    // the margin and clamp never receives a bound below its minimum.
    x = std::clamp(x, margeMenu, std::max(margeMenu, zone.largeur - margeMenu - t.largeur));
    y = std::clamp(y, margeMenu, std::max(margeMenu, zone.hauteur - margeMenu - t.hauteur));
    m_enfant->donneesParent().decalage = {x, y};
}

std::unique_ptr<RenduBoite> PositionMenu::creerRendu() const {
    return std::make_unique<RenduPositionMenu>();
}

void PositionMenu::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduPositionMenu&>(r).definir(ancre, largeur);
}

} // namespace moteur
