// The modal routes of the toolkit: dialogs (a fade), sheets (no transition, a dismissible scrim)
// and popup menus anchored to a rectangle. Each returns the value its content closes it with
// (`Route::de(ctx)->fermer(valeur)`), or nothing.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/rendu/enfants.h"

namespace moteur {

inline constexpr Duree dureeFonduDialogue{150};

// A dialog: transparent barrier that swallows taps below unless told otherwise; fades in and out.
std::shared_ptr<Route> routeDialogue(Route::Constructeur page, Barriere barriere = {},
                                     Duree fondu = dureeFonduDialogue);
// A sheet: appears and disappears at once; by default over a scrim that closes it when tapped.
std::shared_ptr<Route> routeFeuille(Route::Constructeur page,
                                    Barriere barriere = {Couleur(0x8010204F), true, "Fermer"});

// The width of a popup menu: at least `min` (and at most the screen), or exactly `exacte`.
struct LargeurMenu {
    double min = 0;
    std::optional<double> exacte;
};
inline constexpr double margeMenu = 8; // kept between a menu and the screen's edges

// A popup menu below the top edge of `ancre` (in the navigator's coordinates): aligned on its left
// edge, or on its right edge when there is more room on the left; kept inside the screen. A tap
// outside closes it with nothing.
std::shared_ptr<Route> routeMenu(Rect ancre, LargeurMenu largeur, Route::Constructeur contenu,
                                 Duree fondu = dureeFonduDialogue);

// No default argument for the barrier: GCC 12 copies a default argument built inside a `co_await`
// expression byte for byte, and the copy of its string would point into the caller's frame.
template <class T>
QCoro::Task<std::optional<T>> ouvrirDialogueRoute(Contexte& ctx, Route::Constructeur page) {
    return ouvrirRoute<T>(ctx, routeDialogue(std::move(page)));
}
template <class T>
QCoro::Task<std::optional<T>> ouvrirDialogueRoute(Contexte& ctx, Route::Constructeur page,
                                                  Barriere barriere) {
    return ouvrirRoute<T>(ctx, routeDialogue(std::move(page), std::move(barriere)));
}
template <class T> QCoro::Task<std::optional<T>> ouvrirFeuilleRoute(Contexte& ctx, Route::Constructeur page) {
    return ouvrirRoute<T>(ctx, routeFeuille(std::move(page)));
}
template <class T>
QCoro::Task<std::optional<T>> ouvrirMenu(Contexte& ctx, Rect ancre, LargeurMenu largeur,
                                         Route::Constructeur contenu) {
    return ouvrirRoute<T>(ctx, routeMenu(ancre, largeur, std::move(contenu)));
}

// Lays out a menu over the whole area at the place `routeMenu` describes.
class RenduPositionMenu : public RenduBoiteEnfant {
public:
    void definir(Rect ancre, LargeurMenu largeur);
    bool tailleParParent() const override { return true; }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;

private:
    Rect m_ancre;
    LargeurMenu m_largeur;
};

class PositionMenu : public ElementRenduEnfant {
public:
    PositionMenu(Rect ancre, LargeurMenu largeur, PtrElement enfant)
        : ElementRenduEnfant(std::move(enfant)), ancre(ancre), largeur(largeur) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Rect ancre;
    LargeurMenu largeur;
};

} // namespace moteur
