// Keyboard focus: a tree of focus nodes (owned by whoever made them, attached by the `Focus` and
// `FocusPortee` elements) with scopes that remember their last focused descendant, and the per-view
// manager that routes key events (to the focused node, then up through its ancestors) and input
// method events (to the text input that holds the focus).
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/execution/garde.h"
#include "moteur/saisie/clavier.h"

#include <QVariant>
#include <functional>
#include <map>
#include <vector>

class QInputMethodEvent;

namespace moteur {

class Noeud;
class PorteeFocus;
class GestionnaireFocus;
struct EvenementPointeur;

// The text input attached to a focus node: it takes the keys its node's own handler left, and the
// input method's events and queries.
class ClientSaisie {
public:
    virtual ~ClientSaisie() = default;
    virtual bool touche(const EvenementTouche& e) = 0;
    virtual void methodeSaisie(const QInputMethodEvent& e) = 0;
    virtual QVariant requeteSaisie(Qt::InputMethodQuery q) const = 0;
};

class NoeudFocus {
public:
    NoeudFocus() = default;
    virtual ~NoeudFocus();
    NoeudFocus(const NoeudFocus&) = delete;
    NoeudFocus& operator=(const NoeudFocus&) = delete;

    // Key-down events (repeats flagged) reaching this node; answers whether it handled the event.
    std::function<bool(const EvenementTouche&)> surTouche;
    // Skipped by Tab traversal and by requests when false.
    bool peutPrendreFocus = true;

    bool aLeFocus() const;      // the primary focus
    bool contientFocus() const; // itself or a descendant has it
    // Takes the focus now when attached, else as soon as it is attached.
    void demanderFocus();
    // Gives the focus up to the nearest enclosing scope.
    void retirerFocus();

    // Called after every change of aLeFocus() or contientFocus(); answers an id for `nePlusEcouter`.
    int ecouter(std::function<void()> f);
    void nePlusEcouter(int id);

    NoeudFocus* parent() const { return m_parent; }
    const std::vector<NoeudFocus*>& enfants() const { return m_enfants; }
    GestionnaireFocus* gestionnaire() const { return m_gestionnaire; }
    PorteeFocus* porteeEnglobante() const; // nearest scope above
    bool attache() const { return m_gestionnaire != nullptr; }
    virtual bool estPortee() const { return false; }
    Garde garde() const { return m_vie.garde(); }

    // For the elements: attachment under `parent` (nullptr detaches), the mounted node giving its
    // place on screen, and the text input attached to it.
    void attacher(NoeudFocus* parent);
    void detacher();
    void definirContexte(Noeud* n) { m_contexte = n; }
    Noeud* contexte() const { return m_contexte; }
    Rect rectGlobal() const; // empty when not on screen
    void definirClient(ClientSaisie* c);
    ClientSaisie* client() const { return m_client; }

protected:
    friend class GestionnaireFocus;
    void notifier();

private:
    void definirGestionnaire(GestionnaireFocus* g);

    NoeudFocus* m_parent = nullptr;
    std::vector<NoeudFocus*> m_enfants;
    GestionnaireFocus* m_gestionnaire = nullptr;
    Noeud* m_contexte = nullptr;
    ClientSaisie* m_client = nullptr;
    bool m_enAttente = false; // a request made while detached
    bool m_aLeFocus = false, m_contientFocus = false;
    std::map<int, std::function<void()>> m_ecouteurs;
    int m_prochainId = 0;
    Vie m_vie;
};

// A scope: remembers which descendant had the focus last; asking it for the focus gives it back to
// that descendant (or to itself). Tab and Shift+Tab cycle through the focusable nodes under it.
class PorteeFocus : public NoeudFocus {
public:
    bool estPortee() const override { return true; }
    NoeudFocus* dernierFocalise() const;

    // For a route taking the focus: remembers the node focused now, then takes the focus.
    void prendreFocusEnMemorisant();
    // Gives the focus back to the node remembered by prendreFocusEnMemorisant (when it is still on
    // screen); answers whether it did.
    bool rendreFocus();

private:
    friend class GestionnaireFocus;
    friend class NoeudFocus;
    NoeudFocus* m_dernier = nullptr;
    Garde m_gardeDernier;
    NoeudFocus* m_memorise = nullptr;
    Garde m_gardeMemorise;
};

class GestionnaireFocus {
public:
    GestionnaireFocus();
    ~GestionnaireFocus();
    GestionnaireFocus(const GestionnaireFocus&) = delete;
    GestionnaireFocus& operator=(const GestionnaireFocus&) = delete;

    PorteeFocus& racine() { return m_racine; }
    Garde garde() const { return m_vie.garde(); }
    NoeudFocus* focalise() const { return m_focalise; }

    // A key event from the window: key-downs go to the focused node's handler, its text input, then
    // its ancestors' handlers; unhandled Tab moves the focus and unhandled Escape is the system back
    // action. Key-ups are not delivered. Answers whether something used the event.
    bool touche(const EvenementTouche& e);
    void methodeSaisie(const QInputMethodEvent& e);
    QVariant requeteSaisie(Qt::InputMethodQuery q) const;
    // Every pointer-down in the view (for inputs that give the focus up on a tap outside them).
    void pointeurBas(const EvenementPointeur& e);
    int ecouterPointeurBas(std::function<void(const EvenementPointeur&)> f);
    void nePlusEcouterPointeurBas(int id);

    // Moves the focus to the next (or previous) focusable node of the focused node's scope, in
    // reading order; answers whether it moved.
    bool suivant(bool arriere = false);

    // Tells the platform's input method that the state of the focused input changed.
    void signalerChangementSaisie(Qt::InputMethodQueries q = Qt::ImQueryAll);

    // Told after every move of the primary focus (the view's semantics follow it).
    std::function<void()> surDeplacement;

    // For the nodes.
    void focaliser(NoeudFocus* n);
    void oublier(NoeudFocus* n);

private:
    PorteeFocus m_racine;
    NoeudFocus* m_focalise = nullptr;
    std::map<int, std::function<void(const EvenementPointeur&)>> m_ecouteursPointeur;
    int m_prochainId = 0;
    bool m_clientActif = false;
    Vie m_vie;
};

} // namespace moteur
