/*
 * Holds the listener box's hit test, the router and the two recognisers. At pointer-down the
 * router hit tests from the root, and each listener hit hands the event to its target. The
 * target's recognisers join the pointer's routes and arena, and the arena is closed once every
 * listener has been offered the event. Later events go to the recognisers that follow the pointer,
 * and pointer-up or cancel sweeps the arena and drops the routes. Recognisers claim or withdraw
 * through `resoudre`, the arena answers with `accepterGeste` or `rejeterGeste`, and user callbacks
 * run through `executerProtege`.
 */
#include "moteur/execution/erreurs.h"
#include "moteur/gestes/ecouteur.h"
#include "moteur/gestes/gestionnaire.h"
#include "moteur/gestes/reconnaisseurs.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"
#include "moteur/rendu/resultat_impact.h"

#include <algorithm>
#include <cmath>

namespace moteur {

// ---- Listener box

bool RenduEcouteur::testerImpact(ResultatImpact& r, Decalage p) {
    // With `ignorer` the children are not even tested, so nothing beneath is hit. A point outside
    // the box is never hit.
    if (m_comportement == Comportement::ignorer || !taille().contient(p)) return false;
    const bool enfant = testerEnfants(r, p);
    // A translucent box is added to the result but reports a hit only if a child was hit. Over an
    // empty area it is added and still answers false.
    const bool touche = enfant || m_comportement == Comportement::opaque;
    if (touche || m_comportement == Comportement::translucide) r.ajouter(this, p);
    return touche;
}

// ---- Router

void GestionnaireGestes::traiter(const EvenementPointeur& e, RenduBoite& racine) {
    using T = EvenementPointeur::Type;
    // The wheel is offered to listeners in the order of the hit result, and the first one whose
    // target answers true stops it.
    if (e.type == T::molette) {
        ResultatImpact r;
        racine.testerImpact(r, e.position);
        for (const auto& entree : r.entrees())
            if (auto* ec = dynamic_cast<RenduEcouteur*>(entree.cible); ec && ec->cible)
                if (ec->cible->surMolette(e)) return;
        return;
    }
    if (e.type == T::bas) {
        ResultatImpact r;
        racine.testerImpact(r, e.position);
        // Every listener hit gets the pointer-down, not just the first one.
        for (const auto& entree : r.entrees())
            if (auto* ec = dynamic_cast<RenduEcouteur*>(entree.cible); ec && ec->cible)
                ec->cible->surPointeurBas(e, *this, ec);
        // The arena is closed only after every recogniser has joined, so a lone member wins at
        // once and a claim made during pointer-down wins now.
        m_arene.fermer(e.pointeur);
        return;
    }
    // A copy: recognisers may stop following (or be destroyed by a callback) meanwhile.
    auto it = m_routes.find(e.pointeur);
    if (it != m_routes.end()) {
        std::vector<Reconnaisseur*> suivis = it->second;
        for (Reconnaisseur* rec : suivis) {
            // The route is looked up again on each turn because a callback may have erased it. A
            // recogniser that was removed since the copy is skipped.
            auto jt = m_routes.find(e.pointeur);
            if (jt == m_routes.end()) break;
            if (std::find(jt->second.begin(), jt->second.end(), rec) != jt->second.end())
                rec->gererEvenement(e);
        }
    }
    // Once the event has been delivered, an undecided arena goes to its first member and the
    // pointer's routes are dropped.
    if (e.type == T::haut || e.type == T::annulation) {
        m_arene.balayer(e.pointeur);
        m_routes.erase(e.pointeur);
    }
}

void GestionnaireGestes::suivre(int p, Reconnaisseur* r) {
    auto& v = m_routes[p];
    // A recogniser that follows the same pointer twice is listed once.
    if (std::find(v.begin(), v.end(), r) == v.end()) v.push_back(r);
}

void GestionnaireGestes::oublier(Reconnaisseur* r) {
    // This runs from the recogniser's destructor, so neither the routes nor the arena keep a
    // pointer to a destroyed recogniser.
    for (auto& [p, v] : m_routes)
        std::erase(v, r);
    m_arene.retirer(r);
}

// ---- Recognisers

Reconnaisseur::~Reconnaisseur() {
    if (m_gestionnaire) m_gestionnaire->oublier(this);
}

void Reconnaisseur::rejoindre(const EvenementPointeur& e, GestionnaireGestes& g) {
    // A recogniser moving to another router leaves the old one first.
    if (m_gestionnaire && m_gestionnaire != &g) m_gestionnaire->oublier(this);
    m_gestionnaire = &g;
    m_pointeur = e.pointeur;
    m_suivi = true;
    g.suivre(e.pointeur, this);
    g.arene().ajouter(e.pointeur, this);
}

void Reconnaisseur::resoudre(bool accepte) {
    // Once it no longer follows the pointer it does nothing, so a tap that has already ended never
    // withdraws.
    if (m_gestionnaire && m_suivi) m_gestionnaire->arene().resoudre(m_pointeur, this, accepte);
}

template <class F, class... A> void appeler(const F& f, A&&... a) {
    // Empty callbacks are skipped.
    if (f) executerProtege([&] { f(std::forward<A>(a)...); });
}

void ReconnaisseurTape::ajouterPointeur(const EvenementPointeur& e, GestionnaireGestes& g,
                                        RenduBoite* cible) {
    // A second finger is ignored while the first one is followed.
    if (m_suivi) return; // one pointer at a time
    m_cible = cible;
    m_depart = m_fin = e.position;
    m_gagne = m_haut = false;
    rejoindre(e, g);
    // The position is given in the box's local coordinates when there is a box, otherwise in view
    // coordinates.
    appeler(surBas, cible ? cible->versLocal(e.position) : e.position);
}

void ReconnaisseurTape::gererEvenement(const EvenementPointeur& e) {
    if (!m_suivi || e.pointeur != m_pointeur) return;
    using T = EvenementPointeur::Type;
    if (e.type == T::deplacement) {
        // Within the slop it stays a tap: a move of (10, 10) is about 14.1 long, which is no more
        // than 18.
        if ((e.position - m_depart).longueur() <= seuilGlissement) return;
        if (!m_gagne) {
            // The tap withdraws, and the arena's rejection calls `surAnnulation` through
            // `rejeterGeste`.
            resoudre(false);
            return;
        }
        // Already the winner (alone in the arena): moving away still cancels the tap.
        m_suivi = false;
        appeler(surAnnulation);
    } else if (e.type == T::haut) {
        m_haut = true;
        m_fin = e.position;
        // A release before winning only records the position. `accepterGeste` finishes the tap
        // when the win comes.
        if (m_gagne) finir();
    } else if (e.type == T::annulation) {
        resoudre(false);
    }
}

void ReconnaisseurTape::accepterGeste(int p) {
    if (!m_suivi || p != m_pointeur) return;
    m_gagne = true;
    if (m_haut) finir();
}

void ReconnaisseurTape::finir() {
    m_suivi = false;
    // The release position is converted to local coordinates when the tap finishes, not when it
    // was recorded.
    const Decalage local = m_cible ? m_cible->versLocal(m_fin) : m_fin;
    appeler(surHaut, local);
    appeler(surTape);
}

void ReconnaisseurTape::rejeterGeste(int p) {
    if (!m_suivi || p != m_pointeur) return;
    m_suivi = false;
    appeler(surAnnulation);
}

Decalage ReconnaisseurGlissement::surAxe(Decalage d) const {
    switch (m_axe) {
    case AxeGlissement::libre:
        return d;
    case AxeGlissement::vertical:
        return {0, d.dy};
    case AxeGlissement::horizontal:
        return {d.dx, 0};
    }
    return d;
}

void ReconnaisseurGlissement::ajouterPointeur(const EvenementPointeur& e, GestionnaireGestes& g,
                                              RenduBoite*) {
    if (m_suivi) return;
    m_depart = m_derniere = e.position;
    // Movement waiting for a win starts from zero for each new pointer.
    m_enAttente = {};
    m_gagne = false;
    rejoindre(e, g);
    // An immediate drag claims the pointer as soon as it goes down.
    if (m_axe == AxeGlissement::libre) resoudre(true);
}

void ReconnaisseurGlissement::gererEvenement(const EvenementPointeur& e) {
    if (!m_suivi || e.pointeur != m_pointeur) return;
    using T = EvenementPointeur::Type;
    if (e.type == T::deplacement) {
        // The delta is measured from the last event and kept only along the axis.
        const Decalage delta = surAxe(e.position - m_derniere);
        m_derniere = e.position;
        if (m_gagne) {
            appeler(surMiseAJour, delta, e.position);
            return;
        }
        m_enAttente = m_enAttente + delta;
        // The travel counts as it builds up: a vertical drag that moves dy 10 and then dy 10
        // reaches 20, which is over 18, and claims.
        const double parcours = m_axe == AxeGlissement::libre      ? m_enAttente.longueur()
                                : m_axe == AxeGlissement::vertical ? std::abs(m_enAttente.dy)
                                                                   : std::abs(m_enAttente.dx);
        if (parcours > seuilGlissement) resoudre(true);
    } else if (e.type == T::haut) {
        // A release before winning withdraws, so the drag never starts.
        if (m_gagne)
            finir();
        else
            resoudre(false);
    } else if (e.type == T::annulation) {
        if (m_gagne) {
            m_suivi = false;
            appeler(surAnnulation);
        } else {
            resoudre(false);
        }
    }
}

void ReconnaisseurGlissement::accepterGeste(int p) {
    if (!m_suivi || p != m_pointeur) return;
    m_gagne = true;
    appeler(surDebut, m_depart);
    // On winning, `surDebut` gets the pointer-down position, then the movement gathered so far
    // arrives as a single update. A free drag that wins at pointer-down has nothing gathered, so
    // it sends no update.
    if (m_enAttente != Decalage{}) {
        const Decalage d = m_enAttente;
        m_enAttente = {};
        appeler(surMiseAJour, d, m_derniere);
    }
}

void ReconnaisseurGlissement::rejeterGeste(int p) {
    if (!m_suivi || p != m_pointeur) return;
    m_suivi = false;
    // Only a drag that had started reports a cancel.
    if (m_gagne) appeler(surAnnulation);
}

void ReconnaisseurGlissement::finir() {
    m_suivi = false;
    appeler(surFin);
}

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool ecouteurSelonTaille = declarerPeintSelonTaille(typeid(RenduEcouteur), true);
[[maybe_unused]] const bool ecouteurPassage = declarerPassage(typeid(RenduEcouteur)); // its child where it lies
} // namespace

} // namespace moteur
