// A list whose items are built from an item builder only while they lie in what the nearest scroll
// view along its axis (else the nearest one) shows of it, plus a margin at both ends, as layout finds
// them: items scrolled out are let go (their nodes and states with them) once they lie beyond twice
// the margin, and built again when they come back. Items are matched by key (else by index) when the
// list is rebuilt, so a keyed item keeps its node, its state and its layout wherever it moves. The
// length of what was never built is estimated from what was.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/defilement/vue_defilement.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/flex.h"

#include <functional>
#include <map>
#include <vector>

namespace moteur {

class ListeParesseuse : public ElementRendu {
public:
    using ConstructeurItem = std::function<PtrElement(Contexte&, int index)>;
    ListeParesseuse(int nombre, ConstructeurItem constructeur, Cle cle = {})
        : ElementRendu(std::move(cle)), nombre(nombre), constructeur(std::move(constructeur)) {}
    std::unique_ptr<Noeud> creerNoeud() const override;
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;

    int nombre;
    ConstructeurItem constructeur; // called during layout, for the items that come into view
    // The key of item `index`, when it is cheaper to tell than to build the item (optional): an item
    // outside the window is then asked of the builder only when a node with its key waits for it (an
    // empty key: when a node without a key waits at its index).
    std::function<Cle(int index)> cleItem;
    Axe axe = Axe::vertical;
    double espacement = 0;
    double marge = 250; // built beyond each end of what shows (and kept up to twice as far)
    // Lists of one group (not empty) hand their keyed items over: an item that leaves this list and
    // comes into another of the group in the same layout keeps its nodes, states and layout there.
    std::string groupe;
    // Given (one per item, in the list's coordinates): the items are not laid one after the other but
    // each at its place and size, later ones over earlier ones, in a box of `etendue` (within the
    // constraints); an item is built while its place meets the window along the axis.
    std::vector<Rect> places;
    Taille etendue;
};

// A lazy list of elements already made (cheap to make; only those that show are mounted, laid out
// and painted), `espacement` between them.
std::shared_ptr<ListeParesseuse> listeParesseuse(Enfants enfants, double espacement = 0);

// The box: items laid out one after the other along the axis, stretched across it when the room is
// bounded. Its length counts the items built and an estimate for the others.
class RenduListeParesseuse : public RenduBoiteEnfants, public ContenuParesseux {
public:
    ~RenduListeParesseuse() override;
    void definirNombre(int n) {
        if (changer(m_nombre, n)) marquerMiseEnPage();
    }
    void definirAxe(Axe a) {
        if (changer(m_axe, a)) marquerMiseEnPage();
    }
    void definirEspacement(double e) {
        if (changer(m_espacement, e)) marquerMiseEnPage();
    }
    void definirMarge(double m) {
        if (changer(m_marge, m)) marquerMiseEnPage();
    }
    void definirPlaces(std::vector<Rect> places, Taille etendue) {
        const bool autres = changer(m_places, std::move(places));
        if (changer(m_etenduePlaces, etendue) || autres) marquerMiseEnPage();
    }

    // Set by the node: builds (or keeps) item `index` and answers its box (null when it has none);
    // `garder` lets every other item go, once layout knows the items it built.
    std::function<RenduBoite*(int index)> construire;
    // The same for an item that already has a node (kept, or matched by key after a new element);
    // null for one that would have to be built.
    std::function<RenduBoite*(int index)> reprendre;
    std::function<void(const std::vector<int>& indices)> garder;

    // The built items' indices, in order (for the tests and the node).
    const std::vector<int>& indices() const { return m_indices; }
    // A box leaving or arriving outside of layout (an item rebuilt from within). `enChemin`: an item
    // on its way to another list of the same pipeline, which stays attached to it.
    void retirerItem(RenduBoite* r, bool enChemin = false);
    void insererItem(RenduBoite* r, int index);

    bool couvreLaVue() override;
    void oublierVue() override { m_vue = nullptr; }

protected:
    void executerMiseEnPage() override;
    Taille calculerTailleSeche(const Contraintes& c) override;
    double calculerLargeurMin(double h) override;
    double calculerLargeurMax(double h) override;
    double calculerHauteurMin(double l) override;
    double calculerHauteurMax(double l) override;
    std::optional<double> calculerLigneDeBase() override { return premiereLigneDeBase(); }

private:
    struct Fenetre {
        double debut, fin; // along the axis, in this box's coordinates
    };
    Fenetre fenetre(double marge);
    void placer(const Contraintes& c);
    bool couvreSesPlaces();
    // Whether the place of item `i` meets `f` along the axis.
    bool rencontre(int i, const Fenetre& f) const;
    RenduVueDefilement* vueEnglobante() const;
    double estimation() const;
    double etendue(int i) const;
    double longueurEstimee() const;
    double transversalPour(const Contraintes& c) const;

    int m_nombre = 0;
    Axe m_axe = Axe::vertical;
    double m_espacement = 0;
    double m_marge = 250;
    std::vector<int> m_indices;     // parallel to m_enfants
    std::vector<double> m_etendues; // each item's length along the axis when measured, else -1
    // The mean of the measured lengths, made again only after one of them changed: layout asks it
    // for every item not measured, and a mean made each time would cost the length of the list.
    mutable double m_estimation = -1;
    mutable bool m_estimationAJour = false;
    double m_transversal = -1;      // the cross extent the lengths were measured at
    std::vector<double> m_debuts;   // where each item starts, at the last layout
    RenduVueDefilement* m_vue = nullptr;
    std::vector<Rect> m_places; // when given, where each item goes
    Taille m_etenduePlaces;
};

} // namespace moteur
