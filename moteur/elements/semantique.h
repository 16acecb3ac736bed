// Semantics: what assistive tools (screen readers, switch access) learn of the tree. A `Semantique`
// element gives its subtree a label, a value, a role and states; plain texts and editable fields give
// their own by default. The view keeps a tree of `EntreeSemantique`, one per node that carries
// semantics, updated as nodes mount, update and go (nothing is walked when nothing changed); the
// platform glue (integration/accessibilite) exposes it through Qt's accessibility interfaces.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/elements/composants.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class ArbreSemantique;

enum class RoleSemantique {
    aucun,      // a group, or a live region when `regionVivante`
    texte,      // static text (every plain text by default)
    bouton,
    champTexte, // every editable text by default
    caseACocher,
    onglet,
    entete,     // a heading
    image,
};

struct InfosSemantiques {
    std::string libelle; // the name read out; empty: the texts below it (for the roles that hide them, and live regions)
    std::string valeur;  // a field's text, a count, an amount; never exposed when `masque`
    RoleSemantique role = RoleSemantique::aucun;
    bool regionVivante = false; // its changes (and its appearance) are announced
    bool actif = true;          // false: disabled
    std::optional<bool> selectionne; // tabs, choice tiles
    std::optional<bool> coche;       // check boxes
    std::optional<bool> deplie;      // expanders
    bool masque = false;             // a secret field: its value never leaves the engine
    // The descendants are not exposed on their own (a button's inner text and icon). Buttons, check
    // boxes, tabs, fields, headings and images always hide theirs.
    bool exclureDescendants = false;
    // The press action of assistive tools; absent: a tap at the centre of the node.
    std::function<void()> surAppui;
    // The focus action of assistive tools (fields ask the focus for their focus node); absent: none.
    std::function<void()> surFocus;

    // Whether what is exposed differs (callbacks are not compared).
    bool memesDonnees(const InfosSemantiques& o) const;
    bool feuille() const;
};

// Wraps `enfant` with the given semantics. Its geometry is that of its first rendering descendant.
class Semantique : public ElementSansEtat {
public:
    Semantique(InfosSemantiques infos, PtrElement enfant, Cle cle = {})
        : ElementSansEtat(std::move(cle)), infos(std::move(infos)), enfant(std::move(enfant)) {}
    PtrElement construire(Contexte&) const override { return enfant; }
    bool remplirSemantique(const Noeud&, InfosSemantiques& s) const override {
        s = infos;
        return true;
    }

    // The usual cases.
    static PtrElement bouton(std::string libelle, PtrElement enfant, std::function<void()> surAppui = {},
                             bool actif = true);
    static PtrElement regionVivante(std::string libelle, PtrElement enfant, std::string valeur = {});
    static PtrElement entete(std::string libelle, PtrElement enfant);

    InfosSemantiques infos;
    PtrElement enfant;
};

// One node of the semantics tree: the mounted node that carries it, its semantics, and its place.
class EntreeSemantique {
public:
    EntreeSemantique(ArbreSemantique& arbre, Noeud& noeud, EntreeSemantique* parent, InfosSemantiques infos);
    ~EntreeSemantique();
    EntreeSemantique(const EntreeSemantique&) = delete;
    EntreeSemantique& operator=(const EntreeSemantique&) = delete;

    ArbreSemantique& arbre() const { return m_arbre; }
    Noeud& noeud() const { return m_noeud; }
    EntreeSemantique* parent() const { return m_parent; }
    const InfosSemantiques& infos() const { return m_infos; }
    // The exposed children, in tree order (recomputed only after one came, went or moved).
    const std::vector<EntreeSemantique*>& enfants() const;
    // The name read out: the label, or for a leaf or a live region without one, its texts.
    std::string nom() const;
    // The value, empty when masked.
    std::string valeur() const;
    // In window (logical) coordinates; empty before the first layout.
    Rect rect() const;
    // Hidden under an ancestor that excludes its descendants.
    bool exclue() const;
    bool focalisee() const;

    // Assistive actions: press (the press action, else a tap at the centre) and focus.
    void appuyer();
    void focaliser();

    // For the nodes.
    void mettreAJour(InfosSemantiques infos);
    void marquerEnfantsSales();
    // Under `parent` from now on: its node moved there with its subtree (a keyed item handed from one
    // list to another).
    void changerDeParent(EntreeSemantique& parent);
    // Opaque slot for the platform glue (the id of its interface); 0 when it has none.
    unsigned identifiant = 0;

private:
    friend class ArbreSemantique;
    void textesDescendants(std::string& out) const;
    ArbreSemantique& m_arbre;
    Noeud& m_noeud;
    EntreeSemantique* m_parent;
    InfosSemantiques m_infos;
    mutable std::vector<EntreeSemantique*> m_enfants;
    mutable bool m_enfantsSales = true;
    unsigned m_changements = 0; // pending notifications (ArbreSemantique::Changement bits)
};

// What the platform glue hears from the tree.
class ObservateurSemantique {
public:
    virtual ~ObservateurSemantique() = default;
    // After a frame, for each entry that changed: its semantics, its children, or (live regions)
    // something to announce.
    virtual void changee(EntreeSemantique& e, unsigned changements) = 0;
    // The entry goes now (its node is unmounted).
    virtual void retiree(EntreeSemantique& e) = 0;
    // The focus moved to `e` (nullptr: to nothing that carries semantics).
    virtual void focusDeplace(EntreeSemantique* e) = 0;
};

// The tree of one view. The root entry stands for the view itself.
class ArbreSemantique {
public:
    enum Changement : unsigned { proprietes = 1, enfants = 2, annonce = 4 };

    ArbreSemantique();
    ~ArbreSemantique();
    ArbreSemantique(const ArbreSemantique&) = delete;
    ArbreSemantique& operator=(const ArbreSemantique&) = delete;

    EntreeSemantique* racine() const { return m_racine.get(); }
    // Entries in tree order, depth first (for tests and tools); excluded ones are left out.
    std::vector<EntreeSemantique*> toutes() const;
    EntreeSemantique* parNom(const std::string& nom) const;

    // The press action's fallback: a tap at a window position (set by the view).
    std::function<void(Decalage)> taper;
    // The node that holds the engine's focus (set by the view); nullptr when none.
    std::function<const Noeud*()> noeudFocalise;

    void ajouterObservateur(ObservateurSemantique* o);
    void retirerObservateur(ObservateurSemantique* o);
    // Sends what changed since the last call to the observers (the view calls it after a frame).
    void publier();
    // The engine's focus moved: the observers are told at the next `publier`.
    void focusChange() { m_focusChange = true; }
    // The entry that carries the semantics of `n` (itself or the nearest above).
    static EntreeSemantique* englobante(const Noeud& n);

    // For the nodes and entries.
    void creerRacine(Noeud& racine);
    void detruireRacine();
    void signaler(EntreeSemantique& e, unsigned changements);
    void oublier(EntreeSemantique& e);

private:
    void publierFocus();
    std::unique_ptr<EntreeSemantique> m_racine;
    std::vector<EntreeSemantique*> m_changees;
    std::vector<ObservateurSemantique*> m_observateurs;
    bool m_focusChange = false;
};

} // namespace moteur
