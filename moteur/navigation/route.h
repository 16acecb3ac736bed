// A modal route: a page shown above the navigator's page behind a barrier, with a fade of
// `transition` (zero: it appears and disappears at once). It is closed with a value, or with
// nothing (back, its barrier); its opener awaits that result.
#pragma once

#include "moteur/base/couleur.h"
#include "moteur/elements/noeud.h"
#include "moteur/etat/attente.h"
#include "moteur/execution/horloge.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moteur {

class EtatNavigateur;

// What lies between a route and what is below it. Transparent and not dismissible: taps below are
// swallowed. Dismissible: a tap asks the route to close with nothing (its veto may refuse).
struct Barriere {
    Couleur couleur = 0x00000000;
    bool fermable = false;
    std::string libelle = "Fermer"; // what the barrier says when it is a dismiss control
};

class Route : public std::enable_shared_from_this<Route> {
public:
    using Constructeur = std::function<PtrElement(Contexte&)>;

    explicit Route(Constructeur page, Barriere barriere = {}, Duree transition = Duree(0))
        : page(std::move(page)), barriere(std::move(barriere)), transition(transition) {}
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;
    virtual ~Route() = default;

    Constructeur page;
    Barriere barriere;
    Duree transition;
    // Asked before a close that may be refused (back, the barrier, `demanderFermeture`): false keeps
    // the route open. A close with a value is never refused.
    std::function<bool()> peutFermer;

    // On a navigator and not closed yet.
    bool ouverte() const { return m_navigateur != nullptr && !m_fermee; }
    bool fermee() const { return m_fermee; }
    // Closes this route with `valeur` (an empty `std::any` closes with nothing). Answers false when it
    // was not open.
    bool fermer(std::any valeur = {});
    // A close that the veto may refuse, with nothing. Answers whether the route closed.
    bool demanderFermeture();
    // The route whose page holds `ctx`, or nullptr.
    static Route* de(Contexte& ctx);

    // The result, settled in a microtask after the route is closed.
    Attente<std::optional<std::any>>& resultat() { return m_resultat; }

private:
    friend class EtatNavigateur;
    EtatNavigateur* m_navigateur = nullptr;
    uint64_t m_id = 0;
    bool m_fermee = false;
    bool m_sortie = false; // closed, still fading out
    PtrElement m_element;
    Attente<std::optional<std::any>> m_resultat;
};

} // namespace moteur
