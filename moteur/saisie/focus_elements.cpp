/*
 * Element states that place focus nodes in the tree: each one attaches the given node, or one it
 * owns, under the node published by the nearest FocusHerite above it, and publishes that node in
 * turn to its descendants. Focus also installs the element's key handler and a change listener on
 * the node. FocusPortee can take the focus when it starts and give it back when it is removed.
 */
#include "moteur/saisie/focus_elements.h"

namespace moteur {

NoeudFocus* FocusHerite::de(Contexte& ctx) {
    const FocusHerite* h = ctx.chercher<FocusHerite>();
    // Null when no FocusHerite encloses ctx.
    return h ? h->noeud : nullptr;
}

namespace {

// What `Focus` and `FocusPortee` share: the node in use, attached under the one above.
template <class E, class N> class EtatFocusBase : public StateDe<E> {
protected:
    N* noeud() const { return this->element().noeud ? this->element().noeud : m_propre.get(); }

    void brancher() {
        // An own node is made only when no node is given and none exists yet.
        if (!this->element().noeud && !m_propre) m_propre = std::make_unique<N>();
        N* n = noeud();
        n->definirContexte(&this->contexte());
        n->attacher(FocusHerite::de(this->contexte()));
        // The guard is renewed only when the attached node changes.
        if (n != m_branche) {
            m_branche = n;
            m_garde = n->garde();
        }
    }
    void debrancher() {
        // A node destroyed meanwhile is not touched.
        if (m_branche && m_garde) {
            m_branche->detacher();
            // The context is cleared only while it still points at this state's context.
            if (m_branche->contexte() == &this->contexte()) m_branche->definirContexte(nullptr);
        }
        m_branche = nullptr;
    }
    PtrElement construire(Contexte&) override { return cree<FocusHerite>(noeud(), this->element().enfant); }

    std::unique_ptr<N> m_propre;
    N* m_branche = nullptr;
    Garde m_garde;
};

class EtatFocus : public EtatFocusBase<Focus, NoeudFocus> {
    void initialiser() override {
        brancher();
        installer();
        if (element().autofocus) {
            NoeudFocus* n = noeud();
            Garde g = n->garde();
            // Deferred until after the frame; the guard drops the request if the node is gone by
            // then.
            apresImage([n, g] {
                if (g) n->demanderFocus();
            });
        }
    }
    void elementMisAJour(const Element& a) override {
        const auto& ancien = static_cast<const Focus&>(a);
        if (ancien.noeud != element().noeud) {
            desinstaller();
            debrancher();
            // Going back to an own node makes a fresh one.
            if (!element().noeud) m_propre.reset();
            brancher();
        }
        installer();
    }
    void liberer() override {
        desinstaller();
        debrancher();
    }
    void installer() {
        NoeudFocus* n = noeud();
        // The handler is replaced only when the element gives one; m_toucheInstallee records that
        // this state set it, so desinstaller clears only its own handler.
        if (element().surTouche) {
            n->surTouche = element().surTouche;
            m_toucheInstallee = true;
        }
        // One listener per node; ids start at 1, so 0 means that none is registered.
        if (m_ecouteur == 0 || m_ecoute != n) {
            if (m_ecouteur && m_gardeEcoute) m_ecoute->nePlusEcouter(m_ecouteur);
            m_ecoute = n;
            m_gardeEcoute = n->garde();
            m_ecouteur = n->ecouter([this] {
                // element() is read at call time, so the latest callback runs; it receives the
                // primary flag only, though it also runs on changes in the subtree.
                if (element().surChangement) element().surChangement(m_ecoute->aLeFocus());
            });
        }
    }
    void desinstaller() {
        if (m_ecouteur && m_gardeEcoute) m_ecoute->nePlusEcouter(m_ecouteur);
        m_ecouteur = 0;
        if (m_toucheInstallee && m_gardeEcoute) m_ecoute->surTouche = nullptr;
        m_toucheInstallee = false;
    }
    NoeudFocus* m_ecoute = nullptr;
    Garde m_gardeEcoute;
    int m_ecouteur = 0;
    bool m_toucheInstallee = false;
};

class EtatPortee : public EtatFocusBase<FocusPortee, PorteeFocus> {
    void initialiser() override {
        brancher();
        if (element().autofocus) noeud()->prendreFocusEnMemorisant();
    }
    void elementMisAJour(const Element& a) override {
        if (static_cast<const FocusPortee&>(a).noeud != element().noeud) {
            debrancher();
            if (!element().noeud) m_propre.reset();
            brancher();
        }
    }
    void liberer() override {
        PorteeFocus* n = m_branche && m_garde ? m_branche : nullptr;
        // Read before debrancher, because detaching moves the focus out of the scope.
        const bool avaitFocus = n && n->contientFocus();
        debrancher();
        if (n && element().rendre && avaitFocus) n->rendreFocus();
    }
};

} // namespace

std::unique_ptr<State> Focus::creerEtat() const {
    return std::make_unique<EtatFocus>();
}

std::unique_ptr<State> FocusPortee::creerEtat() const {
    return std::make_unique<EtatPortee>();
}

} // namespace moteur
