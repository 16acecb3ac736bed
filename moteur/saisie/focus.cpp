/*
 * Keeps keyboard focus for one view: nodes form a tree under the manager's root scope, and the
 * manager holds the one focused node. Every move goes through focaliser, which makes the scopes
 * above the new node remember it, refreshes the cached flags along the old and new paths, and then
 * calls listeners. A node inherits the manager from its parent when attached, and a request made
 * while detached is replayed once a manager reaches it. Key events walk from the focused node up
 * its ancestors; input method events and queries go only to the focused node's client.
 */
#include "moteur/saisie/focus.h"

#include "moteur/elements/noeud.h"
#include "moteur/execution/erreurs.h"
#include "moteur/gestes/evenement.h"
#include "moteur/rendu/rendu.h"
#include "moteur/saisie/retour.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <algorithm>
#include <cmath>

namespace moteur {

// ---- Focus nodes

NoeudFocus::~NoeudFocus() {
    // Detaching first moves the focus out to the enclosing scope if it was inside; the children
    // are then cut loose so that none keeps a pointer to this node.
    detacher();
    for (NoeudFocus* e : m_enfants) {
        e->m_parent = nullptr;
        e->definirGestionnaire(nullptr);
    }
}

bool NoeudFocus::aLeFocus() const {
    return m_gestionnaire && m_gestionnaire->focalise() == this;
}

bool NoeudFocus::contientFocus() const {
    if (!m_gestionnaire) return false;
    // Walks up from the focused node, so this answers true when this node is the focused one or
    // one of its ancestors.
    for (NoeudFocus* n = m_gestionnaire->focalise(); n; n = n->m_parent)
        if (n == this) return true;
    return false;
}

PorteeFocus* NoeudFocus::porteeEnglobante() const {
    // Starts at the parent, so a scope is never its own enclosing scope.
    for (NoeudFocus* n = m_parent; n; n = n->m_parent)
        if (n->estPortee()) return static_cast<PorteeFocus*>(n);
    return nullptr;
}

void NoeudFocus::demanderFocus() {
    if (!peutPrendreFocus) return;
    // Only flagged; definirGestionnaire calls this again once a manager reaches the node.
    if (!m_gestionnaire) {
        m_enAttente = true;
        return;
    }
    m_enAttente = false;
    // A scope hands the focus on to the descendant that dernierFocalise still accepts, or takes it
    // itself when there is none.
    if (estPortee()) {
        if (NoeudFocus* d = static_cast<PorteeFocus*>(this)->dernierFocalise()) {
            m_gestionnaire->focaliser(d);
            return;
        }
    }
    m_gestionnaire->focaliser(this);
}

void NoeudFocus::retirerFocus() {
    m_enAttente = false;
    if (!contientFocus()) return;
    // A scope with no parent gives the focus to itself, any other node to its nearest enclosing
    // scope; when that is null the focus stays where it is.
    PorteeFocus* p = estPortee() && !m_parent ? static_cast<PorteeFocus*>(this) : porteeEnglobante();
    // The scopes above forget this node, so that asking them for the focus does not bring it back.
    for (PorteeFocus* s = porteeEnglobante(); s; s = s->porteeEnglobante())
        if (s->m_dernier && s->m_gardeDernier) {
            // Walking up from the remembered node clears the memory when it is this node or any
            // node below it; the guard check comes first so that a destroyed node is never read.
            for (NoeudFocus* n = s->m_dernier; n; n = n->m_parent)
                if (n == this) {
                    s->m_dernier = nullptr;
                    break;
                }
        }
    // focaliser, not demanderFocus, so the scope takes the focus itself instead of redirecting it
    // to a remembered descendant.
    if (p && m_gestionnaire) m_gestionnaire->focaliser(p);
}

int NoeudFocus::ecouter(std::function<void()> f) {
    // Pre-increment makes the first id 1, so 0 is never handed out.
    m_ecouteurs.emplace(++m_prochainId, std::move(f));
    return m_prochainId;
}

void NoeudFocus::nePlusEcouter(int id) {
    m_ecouteurs.erase(id);
}

void NoeudFocus::notifier() {
    const Garde g = garde();
    // The second argument answers whether this node is still alive while its listeners run.
    appelerEcouteurs(m_ecouteurs, [&g] { return static_cast<bool>(g); }, [](const auto& f) { f(); });
}

void NoeudFocus::attacher(NoeudFocus* parent) {
    // Attaching again under the same parent does nothing; attacher(nullptr) only detaches.
    if (parent == m_parent && parent) return;
    detacher();
    if (!parent) return;
    m_parent = parent;
    parent->m_enfants.push_back(this);
    definirGestionnaire(parent->m_gestionnaire);
}

void NoeudFocus::detacher() {
    if (!m_parent) return;
    // This must run while m_parent is still set, because porteeEnglobante walks up from it; with
    // no enclosing scope the focus is cleared.
    if (m_gestionnaire && contientFocus()) {
        PorteeFocus* p = porteeEnglobante();
        m_gestionnaire->focaliser(p);
    }
    std::erase(m_parent->m_enfants, this);
    m_parent = nullptr;
    definirGestionnaire(nullptr);
}

void NoeudFocus::definirGestionnaire(GestionnaireFocus* g) {
    if (g == m_gestionnaire) return;
    // The old manager drops the focus if this node held it, and it clears the node's cached flags.
    if (m_gestionnaire) m_gestionnaire->oublier(this);
    m_gestionnaire = g;
    for (NoeudFocus* e : m_enfants)
        e->definirGestionnaire(g);
    // Runs after the children got the manager, so a pending request finds the subtree attached.
    if (g && m_enAttente) demanderFocus();
}

Rect NoeudFocus::rectGlobal() const {
    RenduBoite* r = m_contexte ? m_contexte->renduDescendant() : nullptr;
    if (!r || !r->attache() || !r->aUneTaille()) return {};
    return Rect::de(r->transformationVers(nullptr).mapRect(QRectF(QPointF(0, 0), r->taille().qt())));
}

void NoeudFocus::definirClient(ClientSaisie* c) {
    if (c == m_client) return;
    m_client = c;
    // The input method only sees the focused node's client, so it is told only in that case.
    if (aLeFocus()) m_gestionnaire->signalerChangementSaisie();
}

// ---- Scopes

NoeudFocus* PorteeFocus::dernierFocalise() const {
    // Null when the remembered node was destroyed, detached or made unfocusable, or when the
    // parent walk below shows it is no longer under this scope.
    if (!m_dernier || !m_gardeDernier || !m_dernier->attache() || !m_dernier->peutPrendreFocus)
        return nullptr;
    for (NoeudFocus* n = m_dernier->parent(); n; n = n->parent())
        if (n == this) return m_dernier;
    return nullptr;
}

void PorteeFocus::prendreFocusEnMemorisant() {
    NoeudFocus* f = gestionnaire() ? gestionnaire()->focalise() : nullptr;
    m_memorise = f;
    m_gardeMemorise = f ? f->garde() : Garde{};
    demanderFocus();
}

bool PorteeFocus::rendreFocus() {
    NoeudFocus* m = m_memorise;
    const bool vivant = m && m_gardeMemorise;
    // The memory is cleared before any check, so a second call answers false.
    m_memorise = nullptr;
    m_gardeMemorise = {};
    if (!vivant || !m->attache()) return false;
    m->demanderFocus();
    return true;
}

// ---- Manager

GestionnaireFocus::GestionnaireFocus() {
    m_racine.definirGestionnaire(this);
}

GestionnaireFocus::~GestionnaireFocus() {
    // With no focused node, the detaches below move no focus and notify nobody.
    m_focalise = nullptr;
    // Iterates over a copy, because each detacher erases the node from the root's child list.
    std::vector<NoeudFocus*> enfants = m_racine.m_enfants;
    for (NoeudFocus* e : enfants)
        e->detacher();
    m_racine.m_gestionnaire = nullptr;
    if (m_clientActif && qGuiApp) {
        QGuiApplication::inputMethod()->hide();
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    }
}

void GestionnaireFocus::focaliser(NoeudFocus* n) {
    if (n == m_focalise) return;
    NoeudFocus* ancien = m_focalise;
    m_focalise = n;
    // The scopes above remember it.
    if (n)
        for (PorteeFocus* s = n->porteeEnglobante(); s; s = s->porteeEnglobante()) {
            // Every enclosing scope up to the root remembers n, so asking any of them for the
            // focus brings it back to n.
            s->m_dernier = n;
            s->m_gardeDernier = n->garde();
        }
    // Every node whose flags changed is told, once the tree is settled.
    std::vector<std::pair<NoeudFocus*, Garde>> changes;
    auto revoir = [&](NoeudFocus* depart) {
        for (NoeudFocus* x = depart; x; x = x->m_parent) {
            // Compares against the flags cached on each node and keeps walking up. Example: the
            // focus moves from A to its sibling B under scope S. S is unchanged, and A and B are
            // each recorded once; a node already updated by the first walk compares equal in the
            // second and is skipped.
            const bool a = x->aLeFocus(), c = x->contientFocus();
            if (a == x->m_aLeFocus && c == x->m_contientFocus) continue;
            x->m_aLeFocus = a;
            x->m_contientFocus = c;
            changes.emplace_back(x, x->garde());
        }
    };
    revoir(ancien);
    revoir(n);
    signalerChangementSaisie();
    for (auto& [x, g] : changes)
        if (g) x->notifier();
    if (surDeplacement) surDeplacement();
}

void GestionnaireFocus::oublier(NoeudFocus* n) {
    if (m_focalise == n) focaliser(nullptr);
    n->m_aLeFocus = n->m_contientFocus = false;
}

bool GestionnaireFocus::touche(const EvenementTouche& e) {
    if (e.type != EvenementTouche::Type::bas) return false;
    // The path and its guards are captured before any handler runs, because a handler may move the
    // focus or destroy nodes.
    std::vector<std::pair<NoeudFocus*, Garde>> chemin;
    for (NoeudFocus* n = m_focalise; n; n = n->m_parent)
        chemin.emplace_back(n, n->garde());
    auto traiter = [&](const auto& f) {
        bool r = false;
        // When executerProtege answers false, the event counts as handled and nothing else sees
        // it.
        if (!executerProtege([&] { r = f(); })) r = true;
        return r;
    };
    for (size_t i = 0; i < chemin.size(); ++i) {
        NoeudFocus* n = chemin[i].first; // not a structured binding: the lambdas below capture it
        const Garde& g = chemin[i].second;
        if (!g) return true; // a handler removed the focused path: the event was used
        if (n->surTouche && traiter([&] { return n->surTouche(e); })) return true;
        // The text input is asked only on the focused node itself, right after that node's own
        // handler.
        if (i == 0 && g && n->m_client && traiter([&] { return n->m_client->touche(e); })) return true;
    }
    const bool ctrlAlt = e.modificateurs & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Tab with Control, Alt or Meta is left alone; Shift+Tab and Backtab go backwards.
    if ((e.touche == Qt::Key_Tab || e.touche == Qt::Key_Backtab) && !ctrlAlt)
        return suivant(e.touche == Qt::Key_Backtab || (e.modificateurs & Qt::ShiftModifier));
    if (e.touche == Qt::Key_Escape && !e.repetition) return retourSysteme();
    return false;
}

void GestionnaireFocus::methodeSaisie(const QInputMethodEvent& e) {
    if (m_focalise && m_focalise->m_client) {
        ClientSaisie* c = m_focalise->m_client;
        executerProtege([&] { c->methodeSaisie(e); });
    }
}

QVariant GestionnaireFocus::requeteSaisie(Qt::InputMethodQuery q) const {
    ClientSaisie* c = m_focalise ? m_focalise->m_client : nullptr;
    // ImEnabled is answered from whether a client exists, without asking the client; other queries
    // get an empty value when there is no client.
    if (q == Qt::ImEnabled) return c != nullptr;
    if (!c) return {};
    QVariant v;
    executerProtege([&] { v = c->requeteSaisie(q); });
    return v;
}

void GestionnaireFocus::pointeurBas(const EvenementPointeur& e) {
    appelerEcouteurs(m_ecouteursPointeur, [] { return true; }, [&e](const auto& f) { f(e); });
}

int GestionnaireFocus::ecouterPointeurBas(std::function<void(const EvenementPointeur&)> f) {
    m_ecouteursPointeur.emplace(++m_prochainId, std::move(f));
    return m_prochainId;
}

void GestionnaireFocus::nePlusEcouterPointeurBas(int id) {
    m_ecouteursPointeur.erase(id);
}

bool GestionnaireFocus::suivant(bool arriere) {
    PorteeFocus* portee = &m_racine;
    if (m_focalise)
        portee =
            m_focalise->estPortee() ? static_cast<PorteeFocus*>(m_focalise) : m_focalise->porteeEnglobante();
    if (!portee) portee = &m_racine;
    struct Candidat {
        NoeudFocus* n;
        Rect r;
    };
    std::vector<Candidat> candidats;
    std::function<void(NoeudFocus*)> visiter = [&](NoeudFocus* n) {
        // Visits the whole subtree, nested scopes included. Only scopes and unfocusable nodes are
        // left out as targets, and the descendants of unfocusable nodes are still visited.
        for (NoeudFocus* e : n->m_enfants) {
            if (!e->estPortee() && e->peutPrendreFocus) {
                const Rect r = e->rectGlobal();
                if (!r.vide()) candidats.push_back({e, r});
            }
            visiter(e);
        }
    };
    visiter(portee);
    if (candidats.empty()) return false;
    // Reading order: rows from top to bottom, left to right within a row.
    std::stable_sort(candidats.begin(), candidats.end(), [](const Candidat& a, const Candidat& b) {
        // Y values that round to the same integer form one row; stable_sort keeps tree order among
        // equal keys.
        const double ha = std::round(a.r.y), hb = std::round(b.r.y);
        if (ha != hb) return ha < hb;
        return a.r.x < b.r.x;
    });
    const int n = int(candidats.size());
    int i = -1;
    for (int k = 0; k < n; ++k)
        if (candidats[k].n == m_focalise) i = k;
    // Wraps around. With 3 candidates, going backwards from index 0 gives (0 + 2) % 3 = 2, and
    // going forwards from index 2 gives 0. With no match, forwards starts at 0 and backwards at 2.
    const int suivant = i < 0 ? (arriere ? n - 1 : 0) : (i + (arriere ? n - 1 : 1)) % n;
    candidats[suivant].n->demanderFocus();
    return true;
}

void GestionnaireFocus::signalerChangementSaisie(Qt::InputMethodQueries q) {
    const bool actif = m_focalise && m_focalise->m_client;
    // Without an application object nothing is sent, and m_clientActif is left unchanged.
    if (!qGuiApp) return;
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!actif && !m_clientActif) return;
    im->update(q);
    // The platform keyboard is shown or hidden only when that state flips.
    if (actif != m_clientActif) {
        if (actif)
            im->show();
        else
            im->hide();
    }
    m_clientActif = actif;
}

} // namespace moteur
