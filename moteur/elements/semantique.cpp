/*
 * Keeps the semantics tree. Entries belong to nodes and point to their parent entry. Each entry's
 * children are recomputed lazily by collecting the nearest entries below its node. Changes are
 * recorded per entry as bit flags in a pending list through signaler, and publier delivers them to
 * observers until none are left, then reports focus. Leaf roles hide their descendants, and an
 * unlabelled leaf takes its name from the text of its descendants.
 */
#include "moteur/elements/semantique.h"

#include "moteur/elements/noeud.h"
#include "moteur/execution/erreurs.h"
#include "moteur/rendu/rendu.h"

#include <algorithm>

namespace moteur {

// Callbacks are compared only by presence, so replacing one callback with another does not count
// as a change.
bool InfosSemantiques::memesDonnees(const InfosSemantiques& o) const {
    return libelle == o.libelle && valeur == o.valeur && role == o.role && regionVivante == o.regionVivante &&
           actif == o.actif && selectionne == o.selectionne && coche == o.coche && deplie == o.deplie &&
           masque == o.masque && exclureDescendants == o.exclureDescendants && bool(surAppui) == bool(o.surAppui) &&
           bool(surFocus) == bool(o.surFocus);
}

// These roles are always leaves. Any other role is a leaf only when exclureDescendants is set.
bool InfosSemantiques::feuille() const {
    switch (role) {
    case RoleSemantique::bouton:
    case RoleSemantique::champTexte:
    case RoleSemantique::caseACocher:
    case RoleSemantique::onglet:
    case RoleSemantique::entete:
    case RoleSemantique::image:
        return true;
    default:
        return exclureDescendants;
    }
}

PtrElement Semantique::bouton(std::string libelle, PtrElement enfant, std::function<void()> surAppui, bool actif) {
    InfosSemantiques s;
    s.libelle = std::move(libelle);
    s.role = RoleSemantique::bouton;
    s.actif = actif;
    s.surAppui = std::move(surAppui);
    return cree<Semantique>(std::move(s), std::move(enfant));
}

PtrElement Semantique::regionVivante(std::string libelle, PtrElement enfant, std::string valeur) {
    InfosSemantiques s;
    s.libelle = std::move(libelle);
    s.valeur = std::move(valeur);
    s.regionVivante = true;
    return cree<Semantique>(std::move(s), std::move(enfant));
}

PtrElement Semantique::entete(std::string libelle, PtrElement enfant) {
    InfosSemantiques s;
    s.libelle = std::move(libelle);
    s.role = RoleSemantique::entete;
    return cree<Semantique>(std::move(s), std::move(enfant));
}

// ---- Entries

EntreeSemantique::EntreeSemantique(ArbreSemantique& arbre, Noeud& noeud, EntreeSemantique* parent,
                                   InfosSemantiques infos)
    : m_arbre(arbre), m_noeud(noeud), m_parent(parent), m_infos(std::move(infos)) {
    // The parent relists its children. A live region is announced as soon as it appears.
    if (m_parent) m_parent->marquerEnfantsSales();
    if (m_infos.regionVivante) m_arbre.signaler(*this, ArbreSemantique::annonce);
}

// oublier takes the entry off the pending list before it dies, so publier never reaches a
// destroyed entry.
EntreeSemantique::~EntreeSemantique() {
    m_arbre.oublier(*this);
    if (m_parent) m_parent->marquerEnfantsSales();
}

namespace {
// The first entries under `n` (not below them), in tree order.
void collecter(const Noeud& n, std::vector<EntreeSemantique*>& out) {
    // Stops at the first entry on each branch; the entries below it belong to that entry.
    n.visiterEnfants([&out](Noeud& e) {
        if (EntreeSemantique* p = e.entreeSemantique())
            out.push_back(p);
        else
            collecter(e, out);
    });
}
} // namespace

// The list is rebuilt even for a leaf, so textesDescendants can read the hidden children, while
// enfants() still returns an empty list for a leaf.
const std::vector<EntreeSemantique*>& EntreeSemantique::enfants() const {
    if (m_enfantsSales) {
        m_enfants.clear();
        collecter(m_noeud, m_enfants);
        m_enfantsSales = false;
    }
    static const std::vector<EntreeSemantique*> aucun;
    return m_infos.feuille() ? aucun : m_enfants;
}

// Reads m_enfants directly, so a leaf's hidden children count too. A labelled child adds its
// label, an unlabelled one adds its own descendants' text, and empty text is skipped. For example,
// children labelled "Send" and "now" give "Send now".
void EntreeSemantique::textesDescendants(std::string& out) const {
    if (m_enfantsSales) enfants();
    for (EntreeSemantique* e : m_enfants) {
        const InfosSemantiques& s = e->m_infos;
        std::string t;
        if (!s.libelle.empty())
            t = s.libelle;
        else
            e->textesDescendants(t);
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
}

// A label wins, and a text field returns its label even when it is empty. A non-leaf that is not a
// live region gets no name. Otherwise the name is built from descendant text.
std::string EntreeSemantique::nom() const {
    if (!m_infos.libelle.empty() || m_infos.role == RoleSemantique::champTexte) return m_infos.libelle;
    if (!m_infos.feuille() && !m_infos.regionVivante) return {};
    std::string t;
    textesDescendants(t);
    return t;
}

std::string EntreeSemantique::valeur() const {
    return m_infos.masque ? std::string() : m_infos.valeur;
}

// Empty when there is no render object, or it has no size, or it is not attached. Otherwise it is
// the box mapped by transformationVers(nullptr).
Rect EntreeSemantique::rect() const {
    RenduBoite* r = m_noeud.renduDescendant();
    if (!r || !r->aUneTaille() || !r->attache()) return {};
    return Rect::de(r->transformationVers(nullptr).mapRect(QRectF(QPointF(0, 0), r->taille().qt())));
}

// An entry is excluded when any ancestor is a leaf.
bool EntreeSemantique::exclue() const {
    for (EntreeSemantique* p = m_parent; p; p = p->m_parent)
        if (p->m_infos.feuille()) return true;
    return false;
}

// Focused when the focused node's covering entry is this one.
bool EntreeSemantique::focalisee() const {
    const Noeud* n = m_arbre.noeudFocalise ? m_arbre.noeudFocalise() : nullptr;
    return n && ArbreSemantique::englobante(*n) == this;
}

// An inactive entry ignores the press. The callback runs protected. Without one, the entry taps at
// the centre of its rect, but only if the rect is not empty and a tap function is set.
void EntreeSemantique::appuyer() {
    if (!m_infos.actif) return;
    if (m_infos.surAppui) {
        executerProtege(m_infos.surAppui);
        return;
    }
    const Rect r = rect();
    if (!r.vide() && m_arbre.taper) m_arbre.taper(r.centre());
}

void EntreeSemantique::focaliser() {
    if (m_infos.surFocus) executerProtege(m_infos.surFocus);
}

// The new infos are stored even when unchanged, so fresh callbacks are kept. Ancestors are walked
// up to the first live region, which is announced. Unlabelled leaf ancestors on the way get a
// property change, since their name comes from this text.
void EntreeSemantique::mettreAJour(InfosSemantiques infos) {
    const bool change = !infos.memesDonnees(m_infos);
    const bool feuille = m_infos.feuille();
    m_infos = std::move(infos);
    if (!change) return;
    if (feuille != m_infos.feuille()) m_enfantsSales = true;
    m_arbre.signaler(*this, ArbreSemantique::proprietes);
    if (m_infos.regionVivante) m_arbre.signaler(*this, ArbreSemantique::annonce);
    // Names made of this entry's text, and the live region around it, change with it.
    for (EntreeSemantique* p = m_parent; p; p = p->m_parent) {
        if (p->m_infos.regionVivante) {
            m_arbre.signaler(*p, ArbreSemantique::annonce);
            break;
        }
        if (p->m_infos.libelle.empty() && p->m_infos.feuille()) m_arbre.signaler(*p, ArbreSemantique::proprietes);
    }
}

// The same ancestor walk as in mettreAJour, starting from this entry itself.
void EntreeSemantique::marquerEnfantsSales() {
    m_enfantsSales = true;
    m_arbre.signaler(*this, ArbreSemantique::enfants);
    for (EntreeSemantique* p = this; p; p = p->m_parent) {
        if (p->m_infos.regionVivante) {
            m_arbre.signaler(*p, ArbreSemantique::annonce);
            break;
        }
        if (p->m_infos.libelle.empty() && p->m_infos.feuille()) m_arbre.signaler(*p, ArbreSemantique::proprietes);
    }
}

// Both the old and the new parent relist their children.
void EntreeSemantique::changerDeParent(EntreeSemantique& parent) {
    if (m_parent == &parent) return;
    if (m_parent) m_parent->marquerEnfantsSales();
    m_parent = &parent;
    parent.marquerEnfantsSales();
    // What follows from its ancestors (excluded or not) may have changed.
    m_arbre.signaler(*this, ArbreSemantique::proprietes);
}

// ---- The tree

ArbreSemantique::ArbreSemantique() = default;

ArbreSemantique::~ArbreSemantique() {
    detruireRacine();
}

void ArbreSemantique::creerRacine(Noeud& racine) {
    m_racine = std::make_unique<EntreeSemantique>(*this, racine, nullptr, InfosSemantiques{});
}

// Observers hear of the root's removal here, because oublier skips the root.
void ArbreSemantique::detruireRacine() {
    if (!m_racine) return;
    for (ObservateurSemantique* o : m_observateurs)
        o->retiree(*m_racine);
    m_racine.reset();
}

// Depth-first, parent before children, through enfants(), so entries under a leaf are not listed.
std::vector<EntreeSemantique*> ArbreSemantique::toutes() const {
    std::vector<EntreeSemantique*> out;
    std::function<void(EntreeSemantique&)> visiter = [&](EntreeSemantique& e) {
        out.push_back(&e);
        for (EntreeSemantique* c : e.enfants())
            visiter(*c);
    };
    if (m_racine) visiter(*m_racine);
    return out;
}

// Builds the whole list on each call and returns the first entry with that name in that order.
EntreeSemantique* ArbreSemantique::parNom(const std::string& nom) const {
    for (EntreeSemantique* e : toutes())
        if (e->nom() == nom) return e;
    return nullptr;
}

EntreeSemantique* ArbreSemantique::englobante(const Noeud& n) {
    return n.semantiqueEnglobante();
}

void ArbreSemantique::ajouterObservateur(ObservateurSemantique* o) {
    m_observateurs.push_back(o);
}

void ArbreSemantique::retirerObservateur(ObservateurSemantique* o) {
    std::erase(m_observateurs, o);
}

// Nothing is recorded when there are no observers. Each entry is queued once, and its flags
// accumulate by OR.
void ArbreSemantique::signaler(EntreeSemantique& e, unsigned changements) {
    if (m_observateurs.empty()) return;
    if (!e.m_changements) m_changees.push_back(&e);
    e.m_changements |= changements;
}

void ArbreSemantique::oublier(EntreeSemantique& e) {
    if (e.m_changements) {
        std::erase(m_changees, &e);
        e.m_changements = 0;
    }
    if (&e == m_racine.get()) return; // told by detruireRacine
    for (ObservateurSemantique* o : m_observateurs)
        o->retiree(e);
}

// Loops because observer callbacks may signal more changes. The list is moved out first so those
// land in a fresh one, and each entry's flags are cleared before its observers are called.
void ArbreSemantique::publier() {
    while (!m_changees.empty()) {
        std::vector<EntreeSemantique*> changees = std::move(m_changees);
        m_changees.clear();
        for (EntreeSemantique* e : changees) {
            const unsigned c = e->m_changements;
            e->m_changements = 0;
            for (ObservateurSemantique* o : m_observateurs)
                executerProtege([&] { o->changee(*e, c); });
        }
    }
    if (m_focusChange) publierFocus();
}

void ArbreSemantique::publierFocus() {
    m_focusChange = false;
    if (m_observateurs.empty()) return;
    const Noeud* n = noeudFocalise ? noeudFocalise() : nullptr;
    EntreeSemantique* e = n ? englobante(*n) : nullptr;
    // Focus on the root is reported as no focus.
    if (e == m_racine.get()) e = nullptr;
    for (ObservateurSemantique* o : m_observateurs)
        executerProtege([&] { o->focusDeplace(e); });
}

} // namespace moteur
