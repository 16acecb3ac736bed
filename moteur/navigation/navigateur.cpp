/*
 * Keeps a stack of modal routes and overlay entries above a page, and builds them as one Pile.
 * pousser gives each route an id and an element, and fermer either swaps in a leaving element or
 * drops the route at once. For a leaving route, finirSortie removes it when its fade stops.
 * construire stacks the following from bottom to top: the page, each route's element in opening
 * order, dessus, then the entries. All of it sits inside a PorteeNavigateur, which
 * Navigateur::chercher finds. Results reach openers through a microtask, and liberer settles any
 * pending result with nothing.
 */
#include "moteur/navigation/navigateur.h"

#include "moteur/animation/controleur.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/herite.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/microtaches.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/couche.h"
#include "moteur/saisie/focus_elements.h"

#include <algorithm>
#include <stdexcept>

namespace moteur {

namespace {

// Lets descendants find the navigator state; dependents are notified only when that pointer
// changes, not on every rebuild.
class PorteeNavigateur : public ElementHerite {
public:
    PorteeNavigateur(EtatNavigateur* navigateur, PtrElement enfant)
        : ElementHerite(std::move(enfant)), navigateur(navigateur) {}
    bool doitNotifier(const ElementHerite& ancien) const override {
        return static_cast<const PorteeNavigateur&>(ancien).navigateur != navigateur;
    }
    EtatNavigateur* navigateur;
};

// Wraps one route's subtree so Route::de finds it from anywhere in the page; dependents are
// notified only when the route pointer changes.
class PorteeRoute : public ElementHerite {
public:
    PorteeRoute(Route* route, PtrElement enfant) : ElementHerite(std::move(enfant)), route(route) {}
    bool doitNotifier(const ElementHerite& ancien) const override {
        return static_cast<const PorteeRoute&>(ancien).route != route;
    }
    Route* route;
};

// One route in the navigator's stack: barrier and page, faded by the route's transition; while it
// fades out it takes no input.
class ElementRoute : public ElementAvecEtat {
public:
    // sortie is true on the element that fermer swaps in for an animated close; both versions
    // carry the same key built from the route id.
    ElementRoute(std::shared_ptr<Route> route, EtatNavigateur* navigateur, bool sortie, PtrElement page,
                 Cle cle)
        : ElementAvecEtat(std::move(cle)), route(std::move(route)), navigateur(navigateur), sortie(sortie),
          page(std::move(page)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::shared_ptr<Route> route;
    EtatNavigateur* navigateur;
    bool sortie;
    PtrElement page;
};

class EtatRoute : public StateDe<ElementRoute> {
public:
    // The fade starts with zero duration; initialiser sets the route's transition before running
    // it.
    EtatRoute() : m_fondu(Duree(0), courbes::easeOut) {}

    void initialiser() override {
        m_fondu.definirDuree(element().route->transition);
        // Every animation tick rebuilds, so the Opacite in construire follows the current fade
        // value.
        m_ecoute = m_fondu.ecouter([this] { modifier(); });
        // Only a stop on a leaving route ends the exit; a stop at the end of the fade in does
        // nothing here.
        m_ecouteStatut = m_fondu.ecouterStatut([this](StatutAnimation s) {
            if (s == StatutAnimation::arrete && element().sortie) m_fin();
        });
        if (element().sortie) {
            // Closed before it was ever shown: nothing to fade out.
            apresImage(m_fin);
            return;
        }
        m_fondu.enAvant();
    }
    void elementMisAJour(const Element& ancien) override {
        // Only the change from shown to leaving reverses the fade; later rebuilds of an already
        // leaving route do not restart it.
        if (element().sortie && !static_cast<const ElementRoute&>(ancien).sortie) m_fondu.enArriere();
    }
    PtrElement construire(Contexte&) override {
        const auto& e = element();
        Route& route = *e.route;
        DecorationBoite d;
        d.couleur = route.barriere.couleur;
        // The barrier fills the stack below the page. A tap closes the route only when the barrier
        // is fermable; otherwise the tap is still caught, so nothing under the route receives it.
        PtrElement barriere = tape(cree<BoiteDecoree>(d, cree<Remplisseur>()), [r = e.route] {
            if (r->barriere.fermable) r->demanderFermeture();
        });
        // A barrier that closes its route is, for assistive tools, a button named as the route says;
        // one that only blocks the taps below says nothing.
        if (route.barriere.fermable)
            barriere = Semantique::bouton(route.barriere.libelle, std::move(barriere),
                                          [r = e.route] { r->demanderFermeture(); });
        // PorteeRoute wraps both barrier and page, so Route::de answers this route from any
        // element of the page.
        PtrElement contenu =
            cree<PorteeRoute>(&route, cree<Pile>(Enfants{std::move(barriere), e.page},
                                                 Alignement::hautGauche(), AjustementPile::etendre));
        // The route's own focus scope: it takes the focus when shown and gives it back when it goes.
        auto portee = std::make_shared<FocusPortee>(std::move(contenu));
        portee->autofocus = true;
        contenu = cree<Opacite>(m_fondu.valeur(), std::move(portee));
        // The same shape while it leaves (only deaf to input), so that its page is not built again.
        return cree<Ecouteur>(nullptr, e.sortie ? Comportement::ignorer : Comportement::differer,
                              std::move(contenu));
    }
    // Set by ElementRoute::creerEtat before initialiser runs. It is called when the exit fade
    // stops, or after the first frame for a route mounted already leaving.
    std::function<void()> m_fin;

private:
    ControleurAnimation m_fondu;
    Abonnement m_ecoute, m_ecouteStatut;
};

std::unique_ptr<State> ElementRoute::creerEtat() const {
    auto etat = std::make_unique<EtatRoute>();
    // The exit ends by leaving the stack; the route is looked up by identity, it may be gone.
    // Called from the ticker, while this state (a child of the navigator) is alive.
    etat->m_fin = [nav = navigateur, r = std::weak_ptr<Route>(route)] {
        // The lock fails once the route is destroyed. A route still alive but no longer in the
        // list makes finirSortie return without change.
        if (auto route = r.lock()) nav->finirSortie(*route);
    };
    return etat;
}

// Keys a route's elements by its id, so its shown and leaving versions occupy the same place among
// the stack's keyed children.
PtrElement elementRoute(const std::shared_ptr<Route>& r, EtatNavigateur* nav, bool sortie, PtrElement page,
                        uint64_t id) {
    return cree<ElementRoute>(r, nav, sortie, std::move(page), Cle(int64_t(id)));
}

} // namespace

std::unique_ptr<State> Navigateur::creerEtat() const {
    return std::make_unique<EtatNavigateur>();
}

EtatNavigateur* Navigateur::chercher(Contexte& ctx) {
    auto p = ctx.chercher<PorteeNavigateur>();
    return p ? p->navigateur : nullptr;
}

EtatNavigateur& Navigateur::de(Contexte& ctx) {
    if (auto n = chercher(ctx)) return *n;
    throw std::logic_error("aucun navigateur au-dessus de cet élément");
}

Route* Route::de(Contexte& ctx) {
    auto p = ctx.chercher<PorteeRoute>();
    return p ? p->route : nullptr;
}

// An empty std::any becomes nullopt, which openers see as a close with nothing. A route that is
// already closed or was never pushed answers false without reaching the navigator.
bool Route::fermer(std::any valeur) {
    if (!ouverte()) return false;
    std::optional<std::any> v;
    if (valeur.has_value()) v = std::move(valeur);
    return m_navigateur->fermer(*this, std::move(v), true);
}

// The veto is asked only here; fermer never asks it. Example: peutFermer returns false, so the
// route stays open and this answers false.
bool Route::demanderFermeture() {
    if (!ouverte()) return false;
    if (peutFermer && !peutFermer()) return false;
    return fermer();
}

// Does nothing until inserer has attached the entry; the key comes from the entry's id, so it is
// the same across rebuilds of one entry.
void EntreeSuperposition::reconstruire() {
    if (!m_navigateur) return;
    m_element = cree<Constructeur>(constructeur, Cle("superposition-" + std::to_string(m_id)));
    m_navigateur->modifier();
}

void EntreeSuperposition::retirer() {
    if (m_navigateur) m_navigateur->retirer(*this);
}

void EtatNavigateur::initialiser() {
    // Only a navigator with no navigator above it takes the system back action; nested ones leave
    // it to the root.
    m_racine = Navigateur::chercher(contexte()) == nullptr;
    // The previous handler is kept so liberer can restore it; the guard makes this handler answer
    // false once this state is gone.
    if (m_racine) m_retourPrecedent = definirRetourSysteme([g = garde(), this] { return g && retour(); });
}

void EtatNavigateur::pousser(std::shared_ptr<Route> route) {
    // A route can be pushed once: one already on a navigator or already closed is refused, so a
    // closed route cannot be pushed again.
    if (!route || route->m_navigateur || route->m_fermee) throw std::logic_error("route déjà ouverte");
    route->m_navigateur = this;
    // m_suivant also numbers overlay entries, so ids are unique across both lists and never
    // reused.
    route->m_id = m_suivant++;
    route->m_element = elementRoute(route, this, false, cree<Constructeur>(route->page), route->m_id);
    m_routes.push_back(std::move(route));
    modifier();
}

// Leaving routes are not counted; while the only route fades out, this is already false.
bool EtatNavigateur::peutRevenir() const {
    return std::any_of(m_routes.begin(), m_routes.end(), [](const auto& r) { return r->ouverte(); });
}

std::vector<std::shared_ptr<Route>> EtatNavigateur::routes() const {
    std::vector<std::shared_ptr<Route>> res;
    for (const auto& r : m_routes)
        if (r->ouverte()) res.push_back(r);
    return res;
}

void EtatNavigateur::inscrire(const std::shared_ptr<InterceptionInscrite>& interception) {
    // Expired interceptions are pruned only here, when a new one is inscribed.
    std::erase_if(m_interceptions, [](const auto& i) { return i.expired(); });
    m_interceptions.push_back(interception);
}

bool EtatNavigateur::peutEtreRevenir() {
    auto ouvertes = routes();
    // With no open route, dessus is nullptr, which matches the interceptions held by the
    // navigator's page; those of lower routes are ignored.
    Route* dessus = ouvertes.empty() ? nullptr : ouvertes.back().get();
    // Copies: an interception may end (its element removed) while one is asked.
    std::vector<std::shared_ptr<InterceptionInscrite>> vivantes;
    for (const auto& i : m_interceptions)
        if (auto p = i.lock(); p && p->route == dessus) vivantes.push_back(std::move(p));
    // Newest first: the last inscribed interception of the top layer gets the first chance to take
    // back.
    for (auto it = vivantes.rbegin(); it != vivantes.rend(); ++it)
        if ((*it)->intercepter && (*it)->intercepter()) return true;
    if (ouvertes.empty()) return false;
    // Answers true even when the veto keeps the route open, so back is consumed and not passed to
    // the system.
    ouvertes.back()->demanderFermeture();
    return true;
}

bool EtatNavigateur::revenir(std::any valeur) {
    auto ouvertes = routes();
    // Leaving routes are skipped, so this closes the newest route that is still open.
    return !ouvertes.empty() && ouvertes.back()->fermer(std::move(valeur));
}

// Looks the route up by identity. It is marked closed at once, so a second call answers false.
// Example: with a non-zero transition on a mounted navigator, it stays in m_routes with a leaving
// element until finirSortie; with a zero transition or animer false it is removed now.
bool EtatNavigateur::fermer(Route& route, std::optional<std::any> valeur, bool animer) {
    auto it =
        std::find_if(m_routes.begin(), m_routes.end(), [&](const auto& r) { return r.get() == &route; });
    if (it == m_routes.end() || route.m_fermee) return false;
    std::shared_ptr<Route> r = *it;
    r->m_fermee = true;
    // Unmounted, no fade could run to its end, so the route is removed at once.
    if (animer && r->transition.count() > 0 && monte()) {
        r->m_sortie = true;
        // Reuses the page element already built, so the leaving route keeps the same page subtree.
        auto page = static_cast<const ElementRoute&>(*r->m_element).page;
        r->m_element = elementRoute(r, this, true, std::move(page), r->m_id);
    } else {
        m_routes.erase(it);
        r->m_navigateur = nullptr;
        r->m_element.reset(); // the element holds the route: no cycle once it leaves the stack
    }
    modifier();
    // The opener resumes after the close has returned, never inside it.
    microtaches::planifier([r, v = std::move(valeur)]() mutable { r->m_resultat.tenir(std::move(v)); });
    return true;
}

void EtatNavigateur::finirSortie(Route& route) {
    auto it =
        std::find_if(m_routes.begin(), m_routes.end(), [&](const auto& r) { return r.get() == &route; });
    // A route no longer in the list, for instance after liberer cleared it, is ignored.
    if (it == m_routes.end()) return;
    (*it)->m_navigateur = nullptr;
    (*it)->m_element.reset();
    m_routes.erase(it);
    modifier();
}

void EtatNavigateur::inserer(const std::shared_ptr<EntreeSuperposition>& entree) {
    // An entry is inserted at most once; it must be removed before it can be inserted again.
    if (entree->m_navigateur) throw std::logic_error("entrée déjà insérée");
    entree->m_navigateur = this;
    entree->m_id = m_suivant++;
    m_entrees.push_back(entree);
    // reconstruire builds the element and calls modifier, now that m_navigateur is set.
    entree->reconstruire();
}

void EtatNavigateur::retirer(EntreeSuperposition& entree) {
    auto it =
        std::find_if(m_entrees.begin(), m_entrees.end(), [&](const auto& e) { return e.get() == &entree; });
    // An entry not in the list is ignored; its built element is left in place, and the next
    // inserer builds it again.
    if (it == m_entrees.end()) return;
    entree.m_navigateur = nullptr;
    m_entrees.erase(it);
    modifier();
}

void EtatNavigateur::elementMisAJour(const Element& ancien) {
    // The same location changes nothing. A new one closes every open route at once, without fade
    // and with nothing.
    if (static_cast<const Navigateur&>(ancien).emplacement == element().emplacement) return;
    for (auto& r : routes())
        fermer(*r, std::nullopt, false);
}

void EtatNavigateur::liberer() {
    if (m_racine) definirRetourSysteme(std::move(m_retourPrecedent));
    // Openers still waiting hear "nothing"; they check their own guard when they resume.
    for (auto& r : m_routes) {
        // Only routes whose result was still pending get nothing here; closed ones already had
        // their result scheduled by fermer.
        const bool attend = !r->m_fermee;
        r->m_fermee = true;
        r->m_navigateur = nullptr;
        r->m_element.reset();
        if (attend) microtaches::planifier([r] { r->m_resultat.tenir(std::nullopt); });
    }
    m_routes.clear();
    for (auto& e : m_entrees)
        e->m_navigateur = nullptr;
    m_entrees.clear();
}

PtrElement EtatNavigateur::construire(Contexte&) {
    Enfants enfants;
    enfants.reserve(2 + m_routes.size() + m_entrees.size());
    // Under a route, the page is copied from a cached image while it does not change.
    enfants.push_back(cree<Couche>(!m_routes.empty(), element().page ? element().page : cree<Remplisseur>()));
    for (const auto& r : m_routes)
        enfants.push_back(r->m_element);
    // dessus sits above every route but below the overlay entries.
    if (element().dessus) enfants.push_back(element().dessus);
    for (const auto& e : m_entrees)
        enfants.push_back(e->m_element);
    return cree<PorteeNavigateur>(
        this, cree<Pile>(std::move(enfants), Alignement::hautGauche(), AjustementPile::etendre));
}

} // namespace moteur
