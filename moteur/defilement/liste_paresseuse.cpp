#include "moteur/defilement/liste_paresseuse.h"

#include "moteur/elements/construction.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/vide.h"
#include "moteur/execution/erreurs.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace moteur {

namespace {

double principal(Axe a, Taille t) {
    return a == Axe::horizontal ? t.largeur : t.hauteur;
}
double transversal(Axe a, Taille t) {
    return a == Axe::horizontal ? t.hauteur : t.largeur;
}

// The node: keeps the built items by index, builds them when the box asks during layout.
class NoeudListeParesseuse : public NoeudRendu {
public:
    using NoeudRendu::NoeudRendu;

    void visiterEnfants(const std::function<void(Noeud&)>& f) const override {
        for (auto& [i, n] : m_items)
            if (n) f(*n);
        // Between a new element and the next layout.
        for (auto& [i, n] : m_anciens)
            if (n) f(*n);
    }

    void insererRenduEnfant(RenduBoite* r, int emplacement) override {
        if (!m_enConstruction) boite().insererItem(r, emplacement);
    }
    void retirerRenduEnfant(RenduBoite* r, int) override { boite().retirerItem(r); }

protected:
    void monterEnfants() override {
        boite().construire = [this](int i) { return construireItem(i); };
        boite().reprendre = [this](int i) { return construireItem(i, false); };
        boite().garder = [this](const std::vector<int>& indices) { garder(indices); };
    }
    void demonterEnfants() override {
        boite().construire = nullptr;
        boite().reprendre = nullptr;
        boite().garder = nullptr;
        for (auto& [i, n] : m_items)
            if (n) n->demonter();
        m_items.clear();
        m_anciens.clear();
        // Items it let go that no list took up answer to it: they leave with it.
        if (proprietaire()) proprietaire()->demonterLaisses(this);
    }
    // A new element: every item shown is asked of the builder again at the next layout.
    void mettreAJourEnfants() override { aReconstruire(); }
    // Inherited data the builder read changed.
    void construire() override { aReconstruire(); }

private:
    RenduListeParesseuse& boite() const { return static_cast<RenduListeParesseuse&>(*m_rendu); }
    const ListeParesseuse& liste() const { return static_cast<const ListeParesseuse&>(element()); }

    void aReconstruire() {
        // The items in hand wait to be matched again (by key, else by index) with what the builder gives.
        for (auto& [i, n] : m_items)
            if (n) m_anciens.emplace(i, std::move(n));
        m_items.clear();
        if (m_rendu) m_rendu->marquerMiseEnPage();
    }

    // `neuf`: an item with no node to take up is built; otherwise it is left out (null).
    RenduBoite* construireItem(int i, bool neuf = true) {
        if (auto it = m_items.find(i); it != m_items.end())
            return it->second ? it->second->renduDescendant() : nullptr;
        if (!neuf && m_anciens.empty()) return nullptr;
        if (!neuf && liste().cleItem) {
            // Its key tells whether a node waits for it, without building it.
            Cle cle;
            try {
                cle = liste().cleItem(i);
            } catch (...) {
                signalerErreur(std::current_exception());
                return nullptr;
            }
            if (!cle.vide() && std::none_of(m_anciens.begin(), m_anciens.end(), [&](const auto& a) {
                    return a.second && a.second->element().cle() == cle;
                }))
                return nullptr;
            // An item without a key can only take up the node left at its own index.
            if (const auto it = m_anciens.find(i);
                cle.vide() && (it == m_anciens.end() || !it->second || !it->second->element().cle().vide()))
                return nullptr;
        }
        PtrElement e;
        try {
            e = liste().constructeur ? liste().constructeur(*this, i) : nullptr;
        } catch (...) {
            signalerErreur(std::current_exception());
        }
        if (!e) {
            if (!neuf) return nullptr;
            e = cree<Vide>();
        }
        std::unique_ptr<Noeud> ancien;
        if (!e->cle().vide()) {
            for (auto it = m_anciens.begin(); it != m_anciens.end(); ++it)
                if (it->second && it->second->element().cle() == e->cle() &&
                    Element::peutMettreAJour(it->second->element(), *e)) {
                    ancien = std::move(it->second);
                    m_anciens.erase(it);
                    break;
                }
        } else if (auto it = m_anciens.find(i); it != m_anciens.end() && it->second &&
                                                it->second->element().cle().vide() &&
                                                Element::peutMettreAJour(it->second->element(), *e)) {
            ancien = std::move(it->second);
            m_anciens.erase(it);
        }
        if (!ancien && neuf && !e->cle().vide() && !liste().groupe.empty() && proprietaire()) {
            // Let go by another list of the group in this layout: moved here.
            ancien = proprietaire()->reprendreLaisse(liste().groupe, e->cle(), *e);
            if (ancien && !ancien->deplacerSous(this, i)) {
                ancien->demonter();
                ancien.reset();
            }
        }
        if (!ancien && !neuf) return nullptr;
        m_enConstruction = true;
        std::unique_ptr<Noeud> n;
        try {
            n = mettreAJourEnfant(std::move(ancien), std::move(e), i);
        } catch (...) {
            m_enConstruction = false;
            throw;
        }
        m_enConstruction = false;
        RenduBoite* r = n ? n->renduDescendant() : nullptr;
        m_items[i] = std::move(n);
        m_change = true;
        return r;
    }

    void garder(const std::vector<int>& indices) {
        for (auto& [i, n] : m_anciens) {
            if (!n) continue;
            // A keyed item gone from this list may have moved to another of its group.
            if (!liste().groupe.empty() && !n->element().cle().vide() && proprietaire()) {
                // Its box leaves this one now, still attached: taken up, it keeps its painting.
                if (RenduBoite* r = n->renduDescendant(); r && r->parent() == &boite())
                    boite().retirerItem(r, true);
                proprietaire()->laisser(liste().groupe, this, std::move(n));
            } else
                n->demonter();
        }
        if (!m_anciens.empty()) m_change = true;
        m_anciens.clear();
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (std::binary_search(indices.begin(), indices.end(), it->first)) {
                ++it;
                continue;
            }
            if (it->second) it->second->demonter();
            it = m_items.erase(it);
            m_change = true;
        }
        // Semantics in tree order: the entry above lists its children again.
        if (m_change && semantiqueEnglobante()) semantiqueEnglobante()->marquerEnfantsSales();
        m_change = false;
    }

    std::map<int, std::unique_ptr<Noeud>> m_items;   // built, by index
    std::map<int, std::unique_ptr<Noeud>> m_anciens; // from before the element changed, to match again
    bool m_enConstruction = false;
    bool m_change = false;
};

} // namespace

std::unique_ptr<Noeud> ListeParesseuse::creerNoeud() const {
    return std::make_unique<NoeudListeParesseuse>(shared_from_this());
}

std::unique_ptr<RenduBoite> ListeParesseuse::creerRendu() const {
    return std::make_unique<RenduListeParesseuse>();
}

void ListeParesseuse::mettreAJourRendu(RenduBoite& r) const {
    auto& l = static_cast<RenduListeParesseuse&>(r);
    l.definirNombre(std::max(0, nombre));
    l.definirAxe(axe);
    l.definirEspacement(espacement);
    l.definirMarge(std::max(0.0, marge));
    l.definirPlaces(places, etendue);
}

std::shared_ptr<ListeParesseuse> listeParesseuse(Enfants enfants, double espacement) {
    const int n = int(enfants.size());
    auto l = std::make_shared<ListeParesseuse>(
        n, [enfants = std::move(enfants)](Contexte&, int i) { return enfants[size_t(i)]; });
    l->espacement = espacement;
    return l;
}

// ---- The box

RenduListeParesseuse::~RenduListeParesseuse() {
    if (m_vue) m_vue->desinscrire(this);
}

void RenduListeParesseuse::retirerItem(RenduBoite* r, bool enChemin) {
    auto it = std::find(m_enfants.begin(), m_enfants.end(), r);
    if (it == m_enfants.end()) return;
    m_indices.erase(m_indices.begin() + (it - m_enfants.begin()));
    m_enfants.erase(it);
    abandonner(r, enChemin);
}

void RenduListeParesseuse::insererItem(RenduBoite* r, int index) {
    if (!r || r->parent() == this) return;
    const auto pos = std::lower_bound(m_indices.begin(), m_indices.end(), index) - m_indices.begin();
    m_indices.insert(m_indices.begin() + pos, index);
    m_enfants.insert(m_enfants.begin() + pos, r);
    adopter(r);
}

// The nearest scroll view along the list's axis (a table scrolling sideways inside a page lists its
// rows by what the page shows), else the nearest one.
RenduVueDefilement* RenduListeParesseuse::vueEnglobante() const {
    RenduVueDefilement* proche = nullptr;
    for (RenduBoite* p = parent(); p; p = p->parent())
        if (auto* v = dynamic_cast<RenduVueDefilement*>(p)) {
            if (v->axe() == m_axe) return v;
            if (!proche) proche = v;
        }
    return proche;
}

// What the viewport shows of this box, along the axis, widened by `marge` at both ends; everything
// when no scroll view holds it.
RenduListeParesseuse::Fenetre RenduListeParesseuse::fenetre(double marge) {
    if (!m_vue) return {-infini, infini};
    bool ok = false;
    const QTransform versMoi = transformationVers(m_vue).inverted(&ok);
    if (!ok) return {-infini, infini};
    const QRectF vue = m_vue->zoneVue();
    const QRectF ici = versMoi.mapRect(vue);
    const double debut = m_axe == Axe::vertical ? ici.top() : ici.left();
    const double fin = m_axe == Axe::vertical ? ici.bottom() : ici.right();
    return {debut - marge, fin + marge};
}

double RenduListeParesseuse::estimation() const {
    if (m_estimationAJour) return m_estimation;
    double somme = 0;
    int n = 0;
    for (double e : m_etendues)
        if (e >= 0) {
            somme += e;
            ++n;
        }
    m_estimation = n ? somme / n : -1;
    m_estimationAJour = true;
    return m_estimation;
}

double RenduListeParesseuse::etendue(int i) const {
    return i < int(m_etendues.size()) ? m_etendues[size_t(i)] : -1;
}

double RenduListeParesseuse::longueurEstimee() const {
    const double moyenne = std::max(0.0, estimation());
    double total = 0;
    for (int i = 0; i < m_nombre; ++i) {
        const double e = etendue(i);
        total += e >= 0 ? e : moyenne;
    }
    return total + (m_nombre > 1 ? m_espacement * (m_nombre - 1) : 0);
}

double RenduListeParesseuse::transversalPour(const Contraintes& c) const {
    return m_axe == Axe::vertical ? c.maxLargeur : c.maxHauteur;
}

void RenduListeParesseuse::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    RenduVueDefilement* vue = vueEnglobante();
    if (vue != m_vue) {
        if (m_vue) m_vue->desinscrire(this);
        m_vue = vue;
        if (m_vue) m_vue->inscrire(this);
    }
    if (!m_places.empty()) {
        placer(c);
        return;
    }
    // Lengths measured at another cross extent no longer hold.
    const double trans = transversalPour(c);
    // What it answers (its estimated length, its widest items) follows what this layout measures.
    bool mesuresChangees = false;
    const std::vector<int> construitsAvant = m_indices;
    const Reponses donnees = reponsesDonnees();
    if (trans != m_transversal) {
        m_etendues.assign(size_t(m_nombre), -1);
        m_transversal = trans;
        m_estimationAJour = false;
        mesuresChangees = true;
    }
    if (m_etendues.size() != size_t(m_nombre)) {
        m_etendues.resize(size_t(m_nombre), -1);
        m_estimationAJour = false;
        mesuresChangees = true;
    }
    const bool borne = std::isfinite(trans);
    const double minT = m_axe == Axe::vertical ? c.minLargeur : c.minHauteur;
    const Contraintes pourItem = m_axe == Axe::vertical ? Contraintes{borne ? trans : minT, trans, 0, infini}
                                                        : Contraintes{0, infini, borne ? trans : minT, trans};
    const Fenetre f = fenetre(m_marge);
    // An item already built is kept until it lies beyond twice the margin: one pushed just out of the
    // window (a neighbour grew, an item came in above it) is not let go only to be built again.
    const Fenetre g = fenetre(2 * m_marge);
    std::vector<RenduBoite*> enfants;
    std::vector<int> indices;
    double p = 0, large = 0;
    // The items not measured stand at the average of those measured, which this layout may change as
    // it measures: placed again until the average they stood at is the last one, as a list laid out
    // afresh places them. A pass that changes the average measured an item more (a measured item keeps
    // its length), so there are at most as many passes as items, and seldom more than two.
    for (int passe = 0;; ++passe) {
        enfants.clear();
        indices.clear();
        m_debuts.assign(size_t(m_nombre), 0);
        p = 0;
        large = 0;
        std::optional<double> estimee; // the average an item not measured stood at, when it moved
        bool estimeesInegales = false;
        const auto estimer = [&](double e) {
            if (estimee && *estimee != e) estimeesInegales = true;
            estimee = e;
        };
        for (int i = 0; i < m_nombre; ++i) {
            m_debuts[size_t(i)] = p;
            double e = etendue(i);
            const bool mesuree = e >= 0;
            if (!mesuree) e = estimation();
            // Unknown length and nothing to estimate from: built while it may reach the window.
            const bool dedans = e < 0 ? p <= f.fin : p + e >= f.debut && p <= f.fin;
            const bool garde = !dedans && e >= 0 && p + e >= g.debut && p <= g.fin;
            if ((dedans && construire) || (garde && reprendre)) {
                RenduBoite* r = dedans ? construire(i) : reprendre(i);
                if (!r && garde) {
                    if (!mesuree) estimer(e);
                    p += e + (i + 1 < m_nombre ? m_espacement : 0);
                    continue;
                }
                if (r) {
                    if (r->parent() != this) {
                        m_enfants.push_back(r);
                        m_indices.push_back(i);
                        adopter(r);
                    }
                    r->mettreEnPage(pourItem, true);
                    r->donneesParent().decalage = m_axe == Axe::vertical ? Decalage{0, p} : Decalage{p, 0};
                    e = principal(m_axe, r->taille());
                    large = std::max(large, transversal(m_axe, r->taille()));
                    enfants.push_back(r);
                    indices.push_back(i);
                } else {
                    e = 0;
                }
                if (m_etendues[size_t(i)] != e) {
                    m_etendues[size_t(i)] = e;
                    m_estimationAJour = false;
                    mesuresChangees = true;
                }
            } else if (!mesuree && e >= 0) {
                estimer(e);
            }
            p += std::max(0.0, e) + (i + 1 < m_nombre ? m_espacement : 0);
        }
        if (passe >= m_nombre || !estimee || (!estimeesInegales && *estimee == estimation())) break;
    }
    // Items gone from the window leave (their boxes come out through retirerItem).
    if (garder) garder(indices);
    for (RenduBoite* r : std::vector<RenduBoite*>(m_enfants))
        if (std::find(enfants.begin(), enfants.end(), r) == enfants.end()) retirerItem(r);
    mesuresChangees = mesuresChangees || indices != construitsAvant;
    m_enfants = std::move(enfants);
    m_indices = std::move(indices);
    const double crois = borne ? trans : large;
    definirTaille(c.contraindre(m_axe == Axe::vertical ? Taille{crois, p} : Taille{p, crois}));
    // A parent that sized itself from what it answered before (a row as tall as its tallest child)
    // lays out again in this frame.
    if (mesuresChangees) revoirReponses(donnees);
}

bool RenduListeParesseuse::rencontre(int i, const Fenetre& f) const {
    if (i < 0 || i >= int(m_places.size())) return false;
    const Rect& r = m_places[size_t(i)];
    const double debut = m_axe == Axe::vertical ? r.haut() : r.gauche();
    const double fin = m_axe == Axe::vertical ? r.bas() : r.droite();
    return fin >= f.debut && debut <= f.fin;
}

// Items at given places: each built while its place meets the window (kept up to twice the margin),
// laid out at its size, where it goes; the box as big as asked.
void RenduListeParesseuse::placer(const Contraintes& c) {
    const Fenetre f = fenetre(m_marge);
    const Fenetre g = fenetre(2 * m_marge);
    std::vector<RenduBoite*> enfants;
    std::vector<int> indices;
    const int n = std::min(m_nombre, int(m_places.size()));
    for (int i = 0; i < n; ++i) {
        const bool dedans = rencontre(i, f);
        if (!((dedans && construire) || (!dedans && rencontre(i, g) && reprendre))) continue;
        RenduBoite* r = dedans ? construire(i) : reprendre(i);
        if (!r) continue;
        if (r->parent() != this) {
            m_enfants.push_back(r);
            m_indices.push_back(i);
            adopter(r);
        }
        const Rect& place = m_places[size_t(i)];
        r->mettreEnPage(Contraintes::serrees(place.taille()), true);
        r->donneesParent().decalage = place.origine();
        enfants.push_back(r);
        indices.push_back(i);
    }
    if (garder) garder(indices);
    for (RenduBoite* r : std::vector<RenduBoite*>(m_enfants))
        if (std::find(enfants.begin(), enfants.end(), r) == enfants.end()) retirerItem(r);
    m_enfants = std::move(enfants);
    m_indices = std::move(indices);
    definirTaille(c.contraindre(m_etenduePlaces));
}

bool RenduListeParesseuse::couvreSesPlaces() {
    const Fenetre f = fenetre(m_marge);
    const int n = std::min(m_nombre, int(m_places.size()));
    for (int i = 0; i < n; ++i)
        if (rencontre(i, f) && !std::binary_search(m_indices.begin(), m_indices.end(), i)) return false;
    const Fenetre g = fenetre(2 * m_marge);
    return std::all_of(m_indices.begin(), m_indices.end(), [&](int i) { return rencontre(i, g); });
}

bool RenduListeParesseuse::couvreLaVue() {
    if (!m_vue || !aUneTaille() || besoinMiseEnPage() || !construire) return true;
    // Still below its viewport?
    RenduBoite* p = parent();
    while (p && p != m_vue)
        p = p->parent();
    if (!p) return true;
    if (!m_places.empty()) return couvreSesPlaces();
    // With its margin, as a layout builds it: what a scroll brings near the view is built before it
    // shows, and the items built are those a list laid out afresh at this offset would build.
    const Fenetre f = fenetre(m_marge);
    for (int i = 0; i < m_nombre && i < int(m_debuts.size()); ++i) {
        const double debut = m_debuts[size_t(i)];
        if (debut > f.fin) break;
        const double e = std::max(0.0, etendue(i) >= 0 ? etendue(i) : estimation());
        if (debut + e < f.debut) continue;
        if (!std::binary_search(m_indices.begin(), m_indices.end(), i) && etendue(i) != 0) return false;
    }
    // Nor does it hold an item a layout would let go (beyond twice the margin).
    const Fenetre g = fenetre(2 * m_marge);
    for (const int i : m_indices) {
        if (i >= int(m_debuts.size())) return false;
        const double debut = m_debuts[size_t(i)];
        if (debut + std::max(0.0, etendue(i)) < g.debut || debut > g.fin) return false;
    }
    return true;
}

Taille RenduListeParesseuse::calculerTailleSeche(const Contraintes& c) {
    if (!m_places.empty()) return c.contraindre(m_etenduePlaces);
    const double trans = transversalPour(c);
    const double crois = std::isfinite(trans) ? trans : 0;
    const double l = longueurEstimee();
    return c.contraindre(m_axe == Axe::vertical ? Taille{crois, l} : Taille{l, crois});
}

double RenduListeParesseuse::calculerLargeurMin(double h) {
    if (!m_places.empty()) return m_etenduePlaces.largeur;
    if (m_axe == Axe::horizontal) return longueurEstimee();
    double v = 0;
    for (RenduBoite* e : m_enfants)
        v = std::max(v, e->largeurMinIntrinseque(infini));
    return v;
}
double RenduListeParesseuse::calculerLargeurMax(double h) {
    if (!m_places.empty()) return m_etenduePlaces.largeur;
    if (m_axe == Axe::horizontal) return longueurEstimee();
    double v = 0;
    for (RenduBoite* e : m_enfants)
        v = std::max(v, e->largeurMaxIntrinseque(infini));
    return v;
}
double RenduListeParesseuse::calculerHauteurMin(double l) {
    if (!m_places.empty()) return m_etenduePlaces.hauteur;
    if (m_axe == Axe::vertical) return longueurEstimee();
    double v = 0;
    for (RenduBoite* e : m_enfants)
        v = std::max(v, e->hauteurMinIntrinseque(infini));
    return v;
}
double RenduListeParesseuse::calculerHauteurMax(double l) {
    if (!m_places.empty()) return m_etenduePlaces.hauteur;
    if (m_axe == Axe::vertical) return longueurEstimee();
    double v = 0;
    for (RenduBoite* e : m_enfants)
        v = std::max(v, e->hauteurMaxIntrinseque(infini));
    return v;
}

namespace {
// It only places its items: a layout repaints the items that moved, came or went.
[[maybe_unused]] const bool listeSelonTaille = declarerPeintSelonTaille(typeid(RenduListeParesseuse), true);
[[maybe_unused]] const bool listePassage = declarerPassage(typeid(RenduListeParesseuse)); // items where they lie
} // namespace

} // namespace moteur
