/*
 * Bridges the engine's semantic tree to Qt accessibility. A factory installed once makes the root
 * interface for each registered window, and each semantic entry gets an `InterfaceEntree` on
 * demand, registered in Qt's cache with its id stored on the entry. `Impl` observes the tree and
 * turns changes, removals and focus moves into Qt events, sent to test listeners and to Qt only
 * when something listens. A removed entry's interface is cut off from it and then deleted.
 * Children, hit tests and focus are read from the tree at each query, so nothing is copied.
 */
#include "moteur/integration/accessibilite.h"

#include "moteur/elements/semantique.h"
#include "moteur/integration/vue.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QHash>
#include <QWindow>
#include <map>
#include <mutex>

namespace moteur {

namespace {

std::map<int, std::function<void(QAccessibleEvent&)>>& ecouteurs() {
    // Listeners are keyed by the id from `ecouter`. Ids only increase, so the ordered map calls
    // them in the order they were registered.
    static std::map<int, std::function<void(QAccessibleEvent&)>> e;
    return e;
}

QHash<QObject*, Accessibilite::Impl*>& parFenetre() {
    // The factory receives only the QObject, so it finds the window's bridge through this map.
    static QHash<QObject*, Accessibilite::Impl*> h;
    return h;
}

// Something listens: an assistive tool through Qt's bridge, or a test.
bool ecoute() {
    // When nobody listens, the observer builds no events at all.
    return QAccessible::isActive() || !ecouteurs().empty();
}

void emettre(QAccessibleEvent& ev) {
    // A copy is used so that a listener may register or unregister while events are dispatched.
    auto copie = ecouteurs();
    for (auto& [id, f] : copie)
        f(ev);
    QAccessible::updateAccessibility(&ev);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QAccessible::Role roleQt(const InfosSemantiques& s) {
    switch (s.role) {
    case RoleSemantique::texte:
        return QAccessible::StaticText;
    case RoleSemantique::bouton:
        return QAccessible::Button;
    case RoleSemantique::champTexte:
        return QAccessible::EditableText;
    case RoleSemantique::caseACocher:
        return QAccessible::CheckBox;
    case RoleSemantique::onglet:
        return QAccessible::PageTab;
    case RoleSemantique::entete:
        return QAccessible::Heading;
    case RoleSemantique::image:
        return QAccessible::Graphic;
    case RoleSemantique::aucun:
        break;
    }
    // An entry with no role is shown as a notification when it is a live region, otherwise as a
    // group.
    return s.regionVivante ? QAccessible::Notification : QAccessible::Grouping;
}

} // namespace

// The interface of one entry; deleted (through Qt's cache) when its entry goes.
class InterfaceEntree : public QAccessibleInterface,
                        public QAccessibleActionInterface,
                        public QAccessibleTextInterface {
public:
    InterfaceEntree(Accessibilite::Impl& a, EntreeSemantique& e) : m_a(a), m_e(&e) {}

    // An interface becomes invalid once `perdre` cuts it off from its entry, and every member then
    // answers empty.
    bool isValid() const override { return m_e != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return m_e ? int(m_e->enfants().size()) : 0; }
    int indexOfChild(const QAccessibleInterface* c) const override;
    QString text(QAccessible::Text t) const override {
        if (!m_e) return {};
        // Only the name and the value are given; the other text kinds are empty.
        if (t == QAccessible::Name) return qs(m_e->nom());
        if (t == QAccessible::Value) return qs(m_e->valeur());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_e ? roleQt(m_e->infos()) : QAccessible::NoRole; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        // The text interface is offered only for text fields.
        if (t == QAccessible::TextInterface && m_e && m_e->infos().role == RoleSemantique::champTexte)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // Actions
    QStringList actionNames() const override {
        QStringList n;
        // An inactive entry offers no action. Press is offered for buttons, check boxes, tabs or
        // any entry with a press handler, and focus for any entry with a focus handler.
        if (!m_e || !m_e->infos().actif) return n;
        const auto role = m_e->infos().role;
        if (m_e->infos().surAppui || role == RoleSemantique::bouton || role == RoleSemantique::caseACocher ||
            role == RoleSemantique::onglet)
            n << pressAction();
        if (m_e->infos().surFocus) n << setFocusAction();
        return n;
    }
    void doAction(const QString& nom) override {
        if (!m_e) return;
        // Toggle is handled the same way as press.
        if (nom == pressAction() || nom == toggleAction())
            m_e->appuyer();
        else if (nom == setFocusAction())
            m_e->focaliser();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Text of fields (nothing of a masked one: not even its length).
    QString texteChamp() const { return m_e ? qs(m_e->valeur()) : QString(); }
    // There is no selection: its range is always empty.
    void selection(int, int* debut, int* fin) const override { *debut = *fin = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // The cursor is reported at the end of the value.
    int cursorPosition() const override { return int(texteChamp().size()); }
    void setCursorPosition(int) override {}
    // The range is taken from the value with `QString::mid`, using `fin - debut` as the length.
    QString text(int debut, int fin) const override { return texteChamp().mid(debut, fin - debut); }
    int characterCount() const override { return int(texteChamp().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* debut, int* fin) const override {
        *debut = *fin = 0;
        return {};
    }

    EntreeSemantique* entree() const { return m_e; }
    // Called just before the interface is deleted, so any later query on it answers empty.
    void perdre() { m_e = nullptr; }

private:
    Accessibilite::Impl& m_a;
    EntreeSemantique* m_e;
};

// The window's interface: the root of the tree.
class InterfaceFenetre : public QAccessibleObject {
public:
    InterfaceFenetre(Accessibilite::Impl& a, QWindow* w) : QAccessibleObject(w), m_a(a) {}
    QWindow* window() const override { return static_cast<QWindow*>(object()); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* c) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? window()->title() : QString(); }
    QRect rect() const override { return window()->geometry(); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.active = window()->isActive();
        s.invisible = !window()->isVisible();
        return s;
    }

private:
    Accessibilite::Impl& m_a;
};

struct Accessibilite::Impl : ObservateurSemantique {
    Vue& vue;
    QWindow& fenetre;
    ArbreSemantique* arbre;
    InterfaceFenetre* racine = nullptr; // in Qt's cache once made

    Impl(Vue& v, QWindow& f) : vue(v), fenetre(f), arbre(v.semantique()) {}

    QAccessibleInterface* interfaceDe(EntreeSemantique* e) {
        if (!e) return nullptr;
        // The root entry has no interface of its own and is the window's interface.
        if (e == arbre->racine()) return interfaceFenetre();
        // An id that Qt still knows is reused. Otherwise a new interface is registered and its id
        // stored on the entry.
        if (e->identifiant)
            if (QAccessibleInterface* i = QAccessible::accessibleInterface(e->identifiant)) return i;
        auto* i = new InterfaceEntree(*this, *e);
        e->identifiant = QAccessible::registerAccessibleInterface(i);
        return i;
    }

    // Made by the factory below, kept in Qt's cache under the window.
    QAccessibleInterface* interfaceFenetre() { return QAccessible::queryAccessibleInterface(&fenetre); }

    std::vector<EntreeSemantique*> enfantsRacine() const {
        // With no tree or no root there are no children.
        return arbre && arbre->racine() ? arbre->racine()->enfants() : std::vector<EntreeSemantique*>{};
    }

    QRect versEcran(const Rect& r) const {
        const QRectF q = r.qt();
        // Entry rectangles are in window coordinates and Qt expects screen coordinates, so the
        // top-left corner is mapped to global and the size is kept.
        return QRect(fenetre.mapToGlobal(q.topLeft().toPoint()), q.size().toSize());
    }

    QAccessibleInterface* enfantA(const std::vector<EntreeSemantique*>& enfants, int x, int y) {
        const QPointF p = QPointF(fenetre.mapFromGlobal(QPoint(x, y)));
        // The children are scanned from last to first, so a later sibling wins over an earlier one
        // where they overlap. The point is mapped back from screen to window first.
        for (auto it = enfants.rbegin(); it != enfants.rend(); ++it)
            if ((*it)->rect().contient(Decalage::de(p))) return interfaceDe(*it);
        return nullptr;
    }

    void changee(EntreeSemantique& e, unsigned c) override {
        // Excluded entries send nothing, and nothing is sent when nobody listens.
        if (!ecoute() || e.exclue()) return;
        QAccessibleInterface* i = interfaceDe(&e);
        // A change to the children is reported as a reorder of the entry.
        if (c & ArbreSemantique::enfants) {
            QAccessibleEvent ev(i, QAccessible::ObjectReorder);
            emettre(ev);
        }
        // Property changes on the root are not reported.
        if ((c & ArbreSemantique::proprietes) && &e != arbre->racine()) {
            QAccessibleEvent nom(i, QAccessible::NameChanged);
            emettre(nom);
            if (e.infos().role == RoleSemantique::champTexte) {
                // The new text, unless masked: then only that it changed.
                QAccessibleTextUpdateEvent texte(i, 0, QString(), qs(e.valeur()));
                emettre(texte);
            } else if (!e.valeur().empty()) {
                QAccessibleValueChangeEvent valeur(i, qs(e.valeur()));
                emettre(valeur);
            }
            QAccessible::State etats;
            // Every state this bridge shows is flagged as possibly changed, since the previous
            // state is not kept to compare with.
            etats.disabled = etats.selected = etats.checked = etats.expanded = etats.focused = true;
            QAccessibleStateChangeEvent etat(i, etats);
            emettre(etat);
        }
        if (c & ArbreSemantique::annonce) {
            QAccessibleEvent annonce(i, QAccessible::Alert);
            emettre(annonce);
        }
    }

    void retiree(EntreeSemantique& e) override {
        // Removing the root takes every entry's interface with it.
        if (&e == arbre->racine()) {
            enleverRacine();
            return;
        }
        // An entry that never got an interface has nothing to remove.
        if (!e.identifiant) return;
        if (QAccessibleInterface* i = QAccessible::accessibleInterface(e.identifiant)) {
            if (ecoute()) {
                QAccessibleEvent ev(i, QAccessible::ObjectDestroyed);
                emettre(ev);
            }
            // The interface is cut off before Qt deletes it.
            static_cast<InterfaceEntree*>(i)->perdre();
            QAccessible::deleteAccessibleInterface(e.identifiant);
        }
        // The id is cleared so that a later query registers a fresh interface.
        e.identifiant = 0;
    }

    void focusDeplace(EntreeSemantique* e) override {
        if (!ecoute()) return;
        // Focus on nothing, or on an excluded entry, is reported on the window.
        QAccessibleInterface* i = e && !e->exclue() ? interfaceDe(e) : interfaceFenetre();
        QAccessibleEvent ev(i, QAccessible::Focus);
        emettre(ev);
    }

    void enleverRacine() {
        // Every entry's interface goes with the tree.
        if (arbre && arbre->racine())
            for (EntreeSemantique* x : arbre->toutes())
                if (x != arbre->racine() && x->identifiant) retiree(*x);
    }
};

QWindow* InterfaceEntree::window() const {
    return &m_a.fenetre;
}

QAccessibleInterface* InterfaceEntree::parent() const {
    return m_e ? m_a.interfaceDe(m_e->parent()) : nullptr;
}

QAccessibleInterface* InterfaceEntree::child(int index) const {
    if (!m_e) return nullptr;
    const auto& enfants = m_e->enfants();
    // An index out of range answers null.
    return index >= 0 && index < int(enfants.size()) ? m_a.interfaceDe(enfants[size_t(index)]) : nullptr;
}

int InterfaceEntree::indexOfChild(const QAccessibleInterface* c) const {
    // Only entry interfaces can be found among the children, and anything else answers -1.
    const auto* i = dynamic_cast<const InterfaceEntree*>(c);
    if (!m_e || !i) return -1;
    const auto& enfants = m_e->enfants();
    for (size_t k = 0; k < enfants.size(); ++k)
        if (enfants[k] == i->entree()) return int(k);
    return -1;
}

QAccessibleInterface* InterfaceEntree::childAt(int x, int y) const {
    return m_e ? m_a.enfantA(m_e->enfants(), x, y) : nullptr;
}

QRect InterfaceEntree::rect() const {
    return m_e ? m_a.versEcran(m_e->rect()) : QRect();
}

QAccessible::State InterfaceEntree::state() const {
    QAccessible::State s;
    if (!m_e) return s;
    const InfosSemantiques& i = m_e->infos();
    s.disabled = !i.actif;
    s.focusable = bool(i.surFocus);
    s.focused = m_e->focalisee();
    // The selected, checked and expanded states are reported only when the entry gives them.
    if (i.selectionne) {
        s.selectable = true;
        s.selected = *i.selectionne;
    }
    if (i.coche) {
        s.checkable = true;
        s.checked = *i.coche;
    }
    if (i.deplie) {
        s.expandable = true;
        s.expanded = *i.deplie;
    }
    s.passwordEdit = i.masque;
    s.editable = i.role == RoleSemantique::champTexte;
    s.readOnly = i.role == RoleSemantique::texte;
    // An entry with an empty rectangle is shown as invisible.
    s.invisible = m_e->rect().vide();
    return s;
}

QAccessibleInterface* InterfaceFenetre::child(int index) const {
    const auto enfants = m_a.enfantsRacine();
    return index >= 0 && index < int(enfants.size()) ? m_a.interfaceDe(enfants[size_t(index)]) : nullptr;
}

int InterfaceFenetre::childCount() const {
    return int(m_a.enfantsRacine().size());
}

int InterfaceFenetre::indexOfChild(const QAccessibleInterface* c) const {
    const auto* i = dynamic_cast<const InterfaceEntree*>(c);
    if (!i) return -1;
    const auto enfants = m_a.enfantsRacine();
    for (size_t k = 0; k < enfants.size(); ++k)
        if (enfants[k] == i->entree()) return int(k);
    return -1;
}

QAccessibleInterface* InterfaceFenetre::childAt(int x, int y) const {
    return m_a.enfantA(m_a.enfantsRacine(), x, y);
}

QAccessibleInterface* InterfaceFenetre::focusChild() const {
    if (!m_a.arbre) return nullptr;
    // The focus callback is checked before it is called, and the focused node is mapped to the
    // entry that encloses it.
    const Noeud* n = m_a.arbre->noeudFocalise ? m_a.arbre->noeudFocalise() : nullptr;
    EntreeSemantique* e = n ? ArbreSemantique::englobante(*n) : nullptr;
    // The root and excluded entries give no focus child.
    return e && e != m_a.arbre->racine() && !e->exclue() ? m_a.interfaceDe(e) : nullptr;
}

namespace {
QAccessibleInterface* fabrique(const QString&, QObject* o) {
    // It answers null for any object not registered as a window here.
    Accessibilite::Impl* a = parFenetre().value(o);
    if (!a) return nullptr;
    // The root interface is stored so the destructor can delete it from Qt's cache.
    a->racine = new InterfaceFenetre(*a, &a->fenetre);
    return a->racine;
}
} // namespace

Accessibilite::Accessibilite(Vue& vue, QWindow& fenetre) : d(std::make_unique<Impl>(vue, fenetre)) {
    static std::once_flag installee;
    // The factory is installed once per process and serves every window through the map.
    std::call_once(installee, [] { QAccessible::installFactory(fabrique); });
    parFenetre().insert(&fenetre, d.get());
    // The bridge starts observing the tree only when the view has one.
    if (d->arbre) d->arbre->ajouterObservateur(d.get());
}

Accessibilite::~Accessibilite() {
    // The window is unregistered first so the factory cannot make a new root. The entries'
    // interfaces go next, then the observer is detached and the root interface is deleted.
    parFenetre().remove(&d->fenetre);
    if (d->arbre) {
        d->enleverRacine();
        d->arbre->retirerObservateur(d.get());
    }
    if (d->racine) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(d->racine));
}

QAccessibleInterface* Accessibilite::interfaceFenetre() {
    return d->interfaceFenetre();
}

QAccessibleInterface* Accessibilite::interfaceDe(EntreeSemantique& e) {
    return d->interfaceDe(&e);
}

int Accessibilite::ecouter(std::function<void(QAccessibleEvent&)> f) {
    // Ids start at 1 and are never reused within the process.
    static int prochain = 0;
    ecouteurs().emplace(++prochain, std::move(f));
    return prochain;
}

void Accessibilite::nePlusEcouter(int id) {
    ecouteurs().erase(id);
}

} // namespace moteur
