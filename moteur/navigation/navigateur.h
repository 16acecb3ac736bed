// The root navigator: the page at the bottom (the router's page), modal routes above it in the
// order they were opened, then `dessus` (the toast layer), then the overlay entries inserted at run
// time. Pages and routes find it with `Navigateur::de(ctx)`; openers await a route's typed result.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/navigation/route.h"
#include "moteur/saisie/retour.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace moteur {

class EtatNavigateur;

class Navigateur : public ElementAvecEtat {
public:
    // A new `emplacement` (the router moved to another location) closes every route with nothing.
    explicit Navigateur(PtrElement page, PtrElement dessus = nullptr, std::string emplacement = {},
                        Cle cle = {})
        : ElementAvecEtat(std::move(cle)), page(std::move(page)), dessus(std::move(dessus)),
          emplacement(std::move(emplacement)) {}
    std::unique_ptr<State> creerEtat() const override;
    // The navigator above `ctx`; throws std::logic_error when there is none.
    static EtatNavigateur& de(Contexte& ctx);
    static EtatNavigateur* chercher(Contexte& ctx);

    PtrElement page;
    PtrElement dessus;
    std::string emplacement;
};

// An element drawn above every route, inserted and removed at run time.
class EntreeSuperposition {
public:
    explicit EntreeSuperposition(std::function<PtrElement(Contexte&)> constructeur)
        : constructeur(std::move(constructeur)) {}
    std::function<PtrElement(Contexte&)> constructeur;
    bool inseree() const { return m_navigateur != nullptr; }
    // Builds the entry again (its data changed).
    void reconstruire();
    void retirer();

private:
    friend class EtatNavigateur;
    EtatNavigateur* m_navigateur = nullptr;
    uint64_t m_id = 0;
    PtrElement m_element;
};

// An interception of the back action, as a navigator keeps it (see InterceptionRetour): the route
// whose page holds it (nullptr: the navigator's page) and what it does; false lets back pass.
struct InterceptionInscrite {
    Route* route = nullptr;
    std::function<bool()> intercepter;
};

class EtatNavigateur : public StateDe<Navigateur> {
public:
    void pousser(std::shared_ptr<Route> route);
    // Whether a route is open above the page.
    bool peutRevenir() const;
    // The system back action: the newest active interception of the top layer (the top route, or
    // the page when none is open) takes it; else the top route is asked to close with nothing (its
    // veto may refuse). Answers false when nothing took it (back then belongs to the system).
    bool peutEtreRevenir();
    bool retour() { return peutEtreRevenir(); }
    // Closes the top route with `valeur`, no veto asked. Answers false when none is open.
    bool revenir(std::any valeur = {});
    // The open routes, oldest first (those fading out are not counted).
    std::vector<std::shared_ptr<Route>> routes() const;

    // Kept while the caller holds it, asked newest first.
    void inscrire(const std::shared_ptr<InterceptionInscrite>& interception);

    void inserer(const std::shared_ptr<EntreeSuperposition>& entree);
    void retirer(EntreeSuperposition& entree);

    void initialiser() override;
    void elementMisAJour(const Element& ancien) override;
    void liberer() override;
    PtrElement construire(Contexte& ctx) override;
    // Internal: a closed route finished fading out.
    void finirSortie(Route& route);

private:
    friend class Route;
    friend class EntreeSuperposition;
    bool fermer(Route& route, std::optional<std::any> valeur, bool animer);

    std::vector<std::shared_ptr<Route>> m_routes; // open and fading out, in opening order
    std::vector<std::shared_ptr<EntreeSuperposition>> m_entrees;
    std::vector<std::weak_ptr<InterceptionInscrite>> m_interceptions; // in order of inscription
    uint64_t m_suivant = 1;
    // The root navigator answers the system back action (Escape) while it is mounted.
    bool m_racine = false;
    RetourSysteme m_retourPrecedent;
};

namespace detail {
template <class T> QCoro::Task<std::optional<T>> attendreRoute(std::shared_ptr<Route> route) {
    std::optional<std::any> v = co_await route->resultat();
    if (!v || !v->has_value()) co_return std::nullopt;
    if (auto p = std::any_cast<T>(&*v)) co_return std::move(*p);
    co_return std::nullopt; // closed with a value of another type
}
} // namespace detail

// Pushes `route` on the navigator above `ctx`; the task completes after the route is closed, with
// its value, or nothing (back, barrier, a value of another type).
template <class T> QCoro::Task<std::optional<T>> ouvrirRoute(Contexte& ctx, std::shared_ptr<Route> route) {
    Navigateur::de(ctx).pousser(route);
    return detail::attendreRoute<T>(std::move(route));
}

} // namespace moteur
