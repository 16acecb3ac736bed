// Lazy lists: items built only while they show (plus the margin), let go and built again as the view
// scrolls, placed right when what lies above them changes, matched by key with their state when the
// list is rebuilt (also from another list of the same group), and reached by taps and by the semantics
// tree like any other child.
#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/releve.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/integration/vue.h"
#include "outils.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace moteur;
using namespace essai_moteur;

namespace {

StyleTexte style() {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = 16;
    s.hauteur = 1.5;
    s.couleur = QColor(0x10, 0x20, 0x4F);
    return s;
}

std::string cleItem(int i) {
    return "item:" + std::to_string(i);
}

// `nombre` items of 50 px, "Article i", counting how often each is built.
std::shared_ptr<ListeParesseuse> listeListeParesseuse(int nombre, std::map<int, int>& constructions, double marge = 100) {
    auto l = std::make_shared<ListeParesseuse>(nombre, [&constructions](Contexte&, int i) -> PtrElement {
        ++constructions[i];
        return cree<BoiteTaillee>(
            std::nullopt, 50.0, cree<TexteSimple>("Article " + std::to_string(i), style()), Cle(cleItem(i)));
    });
    l->marge = marge;
    return l;
}

std::shared_ptr<DefilementSimple> defilementListeParesseuse(PtrElement contenu, std::shared_ptr<ControleurDefilement> c) {
    auto d = std::make_shared<DefilementSimple>(std::move(contenu));
    d->controleur = std::move(c);
    return d;
}

} // namespace

TEST(ListeParesseuse, ConstruitCeQuiSeVoitEtLeReconstruitEnRevenant) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    std::map<int, int> constructions;
    Testeur t({300, 300});
    t.monter(defilementListeParesseuse(listeListeParesseuse(100, constructions), ctrl));
    // Uniform items: the estimated length is exact.
    EXPECT_EQ(ctrl->maximum(), 100 * 50 - 300);

    struct Cas {
        double position;
        int premier, dernier; // shown
    };
    for (const Cas& c :
         {Cas{0, 0, 5}, Cas{2000, 40, 45}, Cas{4700, 94, 99}, Cas{1025, 20, 26}, Cas{0, 0, 5}}) {
        ctrl->allerA(c.position);
        t.pomper();
        for (int i = 0; i < 100; ++i) {
            Noeud* n = t.parCle(Cle(cleItem(i)));
            const double haut = i * 50 - c.position;
            if (i >= c.premier && i <= c.dernier) {
                ASSERT_TRUE(n) << c.position << " " << i;
                EXPECT_EQ(t.rectDe(n).y, haut) << c.position << " " << i;
            } else if (haut + 50 < -100 || haut > 300 + 100) {
                EXPECT_FALSE(n) << "built beyond the margin: " << c.position << " " << i;
            }
        }
        EXPECT_LE(t.trouverTous([](Noeud& n) { return n.element().cle().vide() == false; }).size(), 15u);
    }
    // Item 0 was let go while the view was far and built again on the way back; item 60 never showed.
    EXPECT_EQ(constructions[0], 2);
    EXPECT_EQ(constructions.count(60), 0u);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(ListeParesseuse, UnDefilementConstruitLaMargeCommeUneListeNeuve) {
    // 50-px items under a 300-px view, margin 100: at 0 the items up to 8 (starting at 400 at most) are
    // built. Scrolled by 60, the view is still covered, but 9 comes within the margin.
    for (const double position : {60.0, 130.0}) {
        SCOPED_TRACE(position);
        auto ctrl = std::make_shared<ControleurDefilement>();
        std::map<int, int> constructions;
        Testeur t({300, 300});
        t.monter(defilementListeParesseuse(listeListeParesseuse(100, constructions), ctrl));
        EXPECT_FALSE(t.parCle(Cle(cleItem(9))));
        ctrl->allerA(position);
        t.pomper();

        auto neuf = std::make_shared<ControleurDefilement>();
        std::map<int, int> autres;
        Testeur reference({300, 300});
        reference.monter(defilementListeParesseuse(listeListeParesseuse(100, autres), neuf));
        neuf->allerA(position);
        reference.pomper();
        reference.vue().toutRefaire(); // laid out afresh at that offset
        reference.pomper();
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(t.parCle(Cle(cleItem(i))) != nullptr, reference.parCle(Cle(cleItem(i))) != nullptr) << i;
        EXPECT_TRUE(t.parCle(Cle(cleItem(9))));
    }
    // Scrolled far enough that the first items lie beyond twice the margin, while the view stays
    // covered: they are let go as a layout at that offset would.
    auto ctrl = std::make_shared<ControleurDefilement>();
    std::map<int, int> constructions;
    Testeur t({300, 300});
    t.monter(defilementListeParesseuse(listeListeParesseuse(100, constructions), ctrl));
    for (const double position : {100.0, 200.0, 310.0}) {
        ctrl->allerA(position);
        t.pomper();
    }
    // The window with twice the margin starts at 110: items 0 and 1 (0 to 100) are gone.
    EXPECT_FALSE(t.parCle(Cle(cleItem(0))));
    EXPECT_FALSE(t.parCle(Cle(cleItem(1))));
    EXPECT_TRUE(t.parCle(Cle(cleItem(2))));
}

TEST(ListeParesseuse, PlaceeSousUnContenuQuiGrandit) {
    // A list under a header inside the scroll view: when the header grows, what shows of the list is
    // built in the same frame (no blank until the next one).
    auto ctrl = std::make_shared<ControleurDefilement>();
    std::map<int, int> constructions;
    Testeur t({300, 300});
    const auto page = [&](double entete, double position) {
        ctrl->allerA(position);
        return defilementListeParesseuse(colonne({boite(300, entete), listeListeParesseuse(100, constructions, 0)}, 0,
                                  AlignementTransversal::etirer, AlignementPrincipal::debut,
                                  TailleAxePrincipal::min),
                          ctrl);
    };
    t.monter(page(0, 0));
    ctrl->allerA(1500); // items 30 to 35 show
    t.pomper();
    ASSERT_TRUE(t.parCle(Cle(cleItem(30))));
    // The header grows by 400: items 22 to 27 show now.
    t.monter(page(400, 1500));
    for (int i = 22; i <= 27; ++i) {
        Noeud* n = t.parCle(Cle(cleItem(i)));
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(t.rectDe(n).y, 400 + i * 50 - 1500) << i;
    }
    EXPECT_FALSE(t.parCle(Cle(cleItem(31))));
    // The pixels agree: the 22nd item's text is painted where it shows.
    const Rect r = t.rectDe(t.parTexte("Article 22"));
    bool encre = false;
    for (double x = r.x; x < r.droite() && !encre; x += 1)
        for (double y = r.y; y < r.bas() && !encre; y += 1)
            encre = t.pixelLogique(x, y) != QColor(Qt::white);
    EXPECT_TRUE(encre);
    EXPECT_TRUE(t.erreurs.empty());
}

namespace {

// An item with a count of taps kept in its state.
class CompteurListeParesseuse : public ElementAvecEtat {
public:
    CompteurListeParesseuse(std::string nom, int* initialisations, int* liberations = nullptr)
        : ElementAvecEtat(Cle("item:" + nom)), nom(std::move(nom)), initialisations(initialisations),
          liberations(liberations) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string nom;
    int* initialisations;
    int* liberations; // states let go, when given
};

class EtatCompteur : public StateDe<CompteurListeParesseuse> {
public:
    void initialiser() override { ++*element().initialisations; }
    void liberer() override {
        if (element().liberations) ++*element().liberations;
    }
    PtrElement construire(Contexte&) override {
        auto d = std::make_shared<DetecteurGestes>(cree<BoiteTaillee>(
            std::nullopt, 60.0, cree<TexteSimple>(element().nom + " " + std::to_string(m_taps), style())));
        d->surTape = [this] { modifier([this] { ++m_taps; }); };
        return d;
    }

private:
    int m_taps = 0;
};

std::unique_ptr<State> CompteurListeParesseuse::creerEtat() const {
    return std::make_unique<EtatCompteur>();
}

} // namespace

TEST(ListeParesseuse, EtatGardeParCleImpactEtSemantique) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    int initialisations = 0;
    std::vector<PtrElement> elements;
    for (const char* nom : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        elements.push_back(cree<CompteurListeParesseuse>(nom, &initialisations));
    const auto page = [&](std::vector<PtrElement> items) {
        auto partages = std::make_shared<std::vector<PtrElement>>(std::move(items));
        auto l = std::make_shared<ListeParesseuse>(
            int(partages->size()), [partages](Contexte&, int i) { return (*partages)[size_t(i)]; });
        l->marge = 0;
        l->espacement = 10;
        return defilementListeParesseuse(l, ctrl);
    };
    Testeur t({300, 200});
    t.monter(page(elements));
    EXPECT_EQ(initialisations, 3); // a, b, c show (70 px apart)
    // Scrolled to c: a tap there reaches c; a and b are let go.
    ctrl->allerA(140);
    t.pomper();
    EXPECT_FALSE(t.parTexte("a 0"));
    t.taper(t.parTexte("c 0"));
    ASSERT_TRUE(t.parTexte("c 1"));
    // Back at the top: a and b are built again, c kept its count all along.
    ctrl->allerA(0);
    t.pomper();
    ASSERT_TRUE(t.parTexte("a 0"));
    ASSERT_TRUE(t.parTexte("c 1"));
    EXPECT_EQ(initialisations, 7);
    Noeud* c = t.parCle(Cle("item:c"));
    const int misesEnPageC = t.renduDe(c)->nombreMisesEnPage();

    // a leaves the list (everything moves up one place): c keeps its node and its count and is not laid
    // out again, only moved; d comes into view.
    t.monter(page(std::vector<PtrElement>(elements.begin() + 1, elements.end())));
    EXPECT_EQ(t.parCle(Cle("item:c")), c);
    EXPECT_TRUE(t.parTexte("c 1"));
    EXPECT_EQ(t.renduDe(c)->nombreMisesEnPage(), misesEnPageC);
    EXPECT_EQ(t.rectDe(c).y, 70);
    EXPECT_TRUE(t.parTexte("d 0"));
    EXPECT_FALSE(t.parTexte("a 0"));
    EXPECT_EQ(initialisations, 8);

    // The semantics tree lists what is built, in order.
    std::vector<std::string> noms;
    for (EntreeSemantique* e : t.semantique().toutes())
        if (e->infos().role == RoleSemantique::texte) noms.push_back(e->nom());
    EXPECT_EQ(noms, (std::vector<std::string>{"b 0", "c 1", "d 0"}));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(ListeParesseuse, UnItemPousseJusteHorsDeLaFenetreEstGarde) {
    // Items 60 px tall, 10 apart, margin 50 under a 200-px view: built while they start before 250, kept
    // while they start before 300.
    auto ctrl = std::make_shared<ControleurDefilement>();
    int initialisations = 0;
    std::map<std::string, PtrElement> elements;
    for (const char* nom : {"x", "y", "z", "a", "b", "c", "d", "e", "f"})
        elements[nom] = cree<CompteurListeParesseuse>(nom, &initialisations);
    std::map<std::string, int> demandes; // to the builder
    bool avecCles = false;
    const auto page = [&](std::vector<std::string> noms) {
        auto partages = std::make_shared<std::vector<std::string>>(std::move(noms));
        auto l = std::make_shared<ListeParesseuse>(int(partages->size()), [&, partages](Contexte&, int i) {
            ++demandes[(*partages)[size_t(i)]];
            return elements[(*partages)[size_t(i)]];
        });
        if (avecCles) l->cleItem = [partages](int i) { return Cle("item:" + (*partages)[size_t(i)]); };
        l->marge = 50;
        l->espacement = 10;
        return defilementListeParesseuse(l, ctrl);
    };
    Testeur t({300, 200});
    t.monter(page({"a", "b", "c", "d", "e", "f"}));
    // a to d start within the window; e (at 280) lies within the keeping band but was never built.
    EXPECT_EQ(initialisations, 4);
    EXPECT_FALSE(t.parCle(Cle("item:e")));
    t.taper(t.parTexte("c 0"));
    Noeud* c = t.parCle(Cle("item:c"));
    ASSERT_TRUE(c && t.parTexte("c 1"));

    struct Cas {
        std::vector<std::string> noms;
        bool cGarde; // c keeps its node and its count
        bool d;      // d has a node
        int initialisations;
    };
    for (const Cas& k : {
             // z comes in above: d is pushed to 280, out of the window, and kept; e is not built.
             Cas{{"z", "a", "b", "c", "d", "e", "f"}, true, true, 5},
             // y too: c is pushed to 280 and kept; d, at 350, is beyond twice the margin: let go.
             Cas{{"y", "z", "a", "b", "c", "d", "e", "f"}, true, false, 6},
             // x too: c, at 350, is let go.
             Cas{{"x", "y", "z", "a", "b", "c", "d", "e", "f"}, false, false, 7},
             // The three leave: a and b keep their nodes, c and d are built afresh.
             Cas{{"a", "b", "c", "d", "e", "f"}, false, true, 9},
         }) {
        t.monter(page(k.noms));
        const double y = 70.0 * double(std::find(k.noms.begin(), k.noms.end(), "c") - k.noms.begin());
        Noeud* n = t.parCle(Cle("item:c"));
        if (k.cGarde) {
            EXPECT_EQ(n, c) << y;
            EXPECT_TRUE(t.parTexte("c 1")) << y;
            if (n) {
                EXPECT_EQ(t.rectDe(n).y, y);
            }
        } else if (y < 250) {
            ASSERT_TRUE(n) << y;
            EXPECT_TRUE(t.parTexte("c 0")) << y;
        } else {
            EXPECT_FALSE(n) << y;
        }
        EXPECT_EQ(t.parCle(Cle("item:d")) != nullptr, k.d) << y;
        EXPECT_FALSE(t.parCle(Cle("item:e"))) << y;
        EXPECT_EQ(initialisations, k.initialisations) << y;
    }

    // Told the items' keys, a new list asks the builder only for what it builds or takes up. a leaves: e
    // comes into the window and is built; f comes into the keeping band with no node and is not asked for.
    avecCles = true;
    demandes.clear();
    t.monter(page({"b", "c", "d", "e", "f"}));
    EXPECT_EQ(demandes, (std::map<std::string, int>{{"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}));
    Noeud* e = t.parCle(Cle("item:e"));
    ASSERT_TRUE(e);
    EXPECT_FALSE(t.parCle(Cle("item:f")));
    // a comes back above: e, pushed into the band, is taken up by its key.
    t.monter(page({"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(t.parCle(Cle("item:e")), e);
    EXPECT_EQ(demandes["f"], 0);

    // Scrolling: the window becomes 100–400, which brings f in; a (0–60), just above it, keeps its node.
    Noeud* a = t.parCle(Cle("item:a"));
    ctrl->allerA(150);
    t.pomper();
    EXPECT_TRUE(t.parCle(Cle("item:f")));
    EXPECT_EQ(t.parCle(Cle("item:a")), a);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(ListeParesseuse, UnItemQuiPasseDansUneAutreListeDuGroupeGardeSesNoeuds) {
    int initialisations = 0, liberations = 0;
    std::map<std::string, PtrElement> elements;
    for (const char* nom : {"a", "b", "c", "d", "e"})
        elements[nom] = cree<CompteurListeParesseuse>(nom, &initialisations, &liberations);
    const auto vivants = [&] { return initialisations - liberations; };
    struct Cas {
        const char* quoi;
        std::string groupe;
        bool porteeADroite; // the right list under an inherited style of its own
        bool garde;         // c keeps its node when it moves right
        bool titres = false; // each list announced under a title of its own (a board's columns)
    };
    for (const Cas& k : {Cas{"same group", "cartes", false, true}, Cas{"no group", "", false, false},
                         Cas{"other inherited scope", "cartes", true, false},
                         Cas{"lists under titles", "cartes", false, true, true}}) {
        const auto liste = [&](std::vector<std::string> noms) {
            auto partages = std::make_shared<std::vector<std::string>>(std::move(noms));
            auto l = std::make_shared<ListeParesseuse>(
                int(partages->size()),
                [&elements, partages](Contexte&, int i) { return elements[(*partages)[size_t(i)]]; });
            l->groupe = k.groupe;
            l->espacement = 10;
            return l;
        };
        const auto titre = [&](const char* libelle, PtrElement e) -> PtrElement {
            if (!k.titres) return e;
            InfosSemantiques s;
            s.libelle = libelle;
            return cree<Semantique>(std::move(s), std::move(e));
        };
        const auto page = [&](std::vector<std::string> gauche, std::vector<std::string> droite) {
            PtrElement d = liste(std::move(droite));
            if (k.porteeADroite) d = cree<StyleTexteDefaut>(style(), d);
            return cree<DefilementSimple>(rangee(Enfants{cree<Etendu>(titre("gauche", liste(std::move(gauche)))),
                                                         cree<Etendu>(titre("droite", d))},
                                                 10, AlignementTransversal::debut));
        };
        Testeur t({410, 300});
        t.monter(page({"a", "b", "c"}, {"d", "e"}));
        Noeud* c = t.parCle(Cle("item:c"));
        ASSERT_TRUE(c) << k.quoi;
        EXPECT_EQ(vivants(), 5) << k.quoi;

        // c moves to the top of the right list: d and e go down, and what shows is what a new view shows.
        t.monter(page({"a", "b"}, {"c", "d", "e"}));
        Noeud* ici = t.parCle(Cle("item:c"));
        ASSERT_TRUE(ici) << k.quoi;
        EXPECT_EQ(ici == c, k.garde) << k.quoi;
        EXPECT_EQ(vivants(), 5) << k.quoi;
        EXPECT_EQ(t.rectDe(ici).x, 210) << k.quoi;
        EXPECT_EQ(t.rectDe(ici).y, 0) << k.quoi;
        EXPECT_EQ(t.rectDe(t.parCle(Cle("item:e"))).y, 140) << k.quoi;
        {
            Testeur frais({410, 300});
            frais.monter(page({"a", "b"}, {"c", "d", "e"}));
            EXPECT_TRUE(t.image() == frais.image()) << k.quoi;
        }
        std::vector<std::string> noms;
        for (EntreeSemantique* e : t.semantique().toutes()) {
            if (e->infos().role != RoleSemantique::texte) continue;
            noms.push_back(e->nom());
            // Announced under the title of the list that shows it now.
            if (k.titres) {
                EXPECT_EQ(e->parent()->infos().libelle, e->nom() < "c" ? "gauche" : "droite") << e->nom();
            }
        }
        EXPECT_EQ(noms, (std::vector<std::string>{"a 0", "b 0", "c 0", "d 0", "e 0"})) << k.quoi;

        // Back to the left, at the end: from the right list, laid out after the left one, it is built
        // afresh there. Then gone from both lists: its state goes with its node.
        t.monter(page({"a", "b", "c"}, {"d", "e"}));
        EXPECT_TRUE(t.parCle(Cle("item:c"))) << k.quoi;
        EXPECT_EQ(vivants(), 5) << k.quoi;
        t.monter(page({"a", "b"}, {"d", "e"}));
        EXPECT_FALSE(t.parCle(Cle("item:c"))) << k.quoi;
        EXPECT_EQ(vivants(), 4) << k.quoi;
        EXPECT_TRUE(t.erreurs.empty()) << k.quoi;
    }
}

// A list in a view that scrolls sideways inside one that scrolls along the list (a wide table in a
// page): what the outer view shows decides what is built, and scrolling it brings the rest.
TEST(ListeParesseuse, DansUneVueDeTraversSuitLaVueDeSonAxe) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    std::map<int, int> constructions;
    Testeur t({300, 300});
    auto large = cree<BoiteTaillee>(600.0, std::nullopt, listeListeParesseuse(100, constructions));
    t.monter(defilementListeParesseuse(cree<DefilementSimple>(large, Axe::horizontal), ctrl));
    EXPECT_TRUE(t.parCle(Cle(cleItem(0))));
    EXPECT_LT(constructions.size(), 20u) << "every item was built";
    EXPECT_FALSE(t.parCle(Cle(cleItem(99))));
    ctrl->allerA(ctrl->maximum());
    t.pomper();
    ASSERT_TRUE(t.parCle(Cle(cleItem(99))));
    EXPECT_EQ(t.rectDe(t.parCle(Cle(cleItem(99)))).y, 250);
    EXPECT_FALSE(t.parCle(Cle(cleItem(0))));
}

// Items at given places (which may overlap, the later one over the earlier one): built while their
// place meets the window, laid out at its size where it goes, in a box of the size given; taps reach
// the one on top.
TEST(ListeParesseuse, AuxPlacesDonnees) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    std::map<int, int> constructions;
    std::vector<int> tapes;
    auto l = std::make_shared<ListeParesseuse>(4, [&](Contexte&, int i) -> PtrElement {
        ++constructions[i];
        auto d = std::make_shared<DetecteurGestes>(cree<BoiteTaillee>(std::nullopt, std::nullopt), Cle(cleItem(i)));
        d->surTape = [&tapes, i] { tapes.push_back(i); };
        d->comportement = Comportement::opaque;
        return d;
    });
    l->marge = 50;
    l->places = {Rect{10, 20, 100, 40}, Rect{60, 40, 100, 40}, Rect{0, 900, 50, 50}, Rect{0, 1900, 300, 100}};
    l->etendue = {300, 2000};
    Testeur t({300, 300});
    t.monter(defilementListeParesseuse(l, ctrl));
    EXPECT_EQ(ctrl->maximum(), 1700);
    EXPECT_EQ(t.rectDe(t.parCle(Cle(cleItem(0)))), (Rect{10, 20, 100, 40}));
    EXPECT_EQ(t.rectDe(t.parCle(Cle(cleItem(1)))), (Rect{60, 40, 100, 40}));
    EXPECT_FALSE(t.parCle(Cle(cleItem(2))));
    EXPECT_FALSE(t.parCle(Cle(cleItem(3))));
    t.taper(Decalage{80, 50}); // under both: the later one
    EXPECT_EQ(tapes, (std::vector<int>{1}));
    ctrl->allerA(700);
    t.pomper();
    EXPECT_FALSE(t.parCle(Cle(cleItem(0))));
    ASSERT_TRUE(t.parCle(Cle(cleItem(2))));
    EXPECT_EQ(t.rectDe(t.parCle(Cle(cleItem(2)))), (Rect{0, 200, 50, 50}));
    ctrl->allerA(1700);
    t.pomper();
    ASSERT_TRUE(t.parCle(Cle(cleItem(3))));
    EXPECT_EQ(t.rectDe(t.parCle(Cle(cleItem(3)))), (Rect{0, 200, 300, 100}));
    EXPECT_EQ(constructions, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
}

TEST(ListeParesseuse, UnParentQuiLitSaLongueurLaRevoitApresSaMiseEnPage) {
    // Two lists side by side in a row as tall as the taller (which asks each its length before laying
    // it out): the right one's items are 20, 30, 40… px high, 10 px apart. The length a list answers
    // is what it measured, the mean of it for the items not measured yet: the row takes it again
    // once the list has measured its items, in the same frame, as a layout afresh would.
    const auto liste = [](int n, const char* cle, double pas) {
        auto l = std::make_shared<ListeParesseuse>(n, [pas](Contexte&, int i) -> PtrElement {
            return cree<BoiteTaillee>(std::nullopt, 20.0 + pas * i, cree<TexteSimple>("Article " + std::to_string(i), style()));
        }, Cle(cle));
        l->espacement = 10;
        return l;
    };
    const auto contenu = [&](int a, int b) {
        return colonne({cree<HauteurIntrinseque>(rangee({cree<Etendu>(liste(a, "a", 0)), cree<Etendu>(liste(b, "b", 10))},
                                                        0, AlignementTransversal::etirer)),
                        cree<BoiteTaillee>(std::nullopt, 10.0, nullptr, Cle("dessous"))},
                       0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    };
    const auto hauteur = [](int n) { // of the right list
        double h = 0;
        for (int i = 0; i < n; ++i) h += 20 + 10 * i + (i ? 10 : 0);
        return h;
    };
    for (const bool defile : {true, false}) {
        SCOPED_TRACE(defile ? "dans une vue qui défile" : "sans vue qui défile");
        const auto ecran = [&](int a, int b) -> PtrElement {
            if (!defile) return contenu(a, b);
            return defilementListeParesseuse(contenu(a, b), std::make_shared<ControleurDefilement>());
        };
        Testeur t({300, 400});
        // Mounted: nothing measured yet when the row first asks.
        t.monter(ecran(1, 5));
        EXPECT_EQ(t.rectDe(t.parCle(Cle("dessous"))).y, hauteur(5));
        // Grown: the items not measured yet are longer than the mean of those that were.
        t.monter(ecran(1, 2));
        EXPECT_EQ(t.rectDe(t.parCle(Cle("dessous"))).y, hauteur(2));
        t.monter(ecran(1, 6));
        EXPECT_EQ(t.rectDe(t.parCle(Cle("dessous"))).y, hauteur(6));
        EXPECT_TRUE(comparerSansCaches(t).egales()) << comparerSansCaches(t).miseEnPage;
        EXPECT_TRUE(t.erreurs.empty());
    }
}

TEST(ListeParesseuse, NeuveSousUneVueDejaDefileeSePlaceCommeSiElleAvaitToutMesure) {
    // A list made anew under a view already scrolled (the board's columns, made again at another
    // width): it measures its first item, places the others at its length, measures those that come
    // into the window, places them again at the new mean, which brings other items into the window…
    // Here it takes four passes before the items it did not measure stand at the mean of those it did;
    // a list that stopped before stood them at an older mean, and laid out again it moved them.
    const std::vector<double> longueurs{20, 100, 20, 150, 150, 150, 150, 50};
    const auto liste = [&](const char* cle) {
        auto l = std::make_shared<ListeParesseuse>(int(longueurs.size()), [&](Contexte&, int i) -> PtrElement {
            return cree<BoiteTaillee>(std::nullopt, longueurs[size_t(i)], cree<TexteSimple>("Article " + std::to_string(i), style()),
                                      Cle(cleItem(i)));
        }, Cle(cle));
        l->marge = 50;
        return l;
    };
    auto ctrl = std::make_shared<ControleurDefilement>();
    Testeur t({200, 100});
    t.monter(defilementListeParesseuse(liste("a"), ctrl));
    ctrl->allerA(200);
    t.pomper();
    t.monter(defilementListeParesseuse(liste("b"), ctrl));
    ASSERT_EQ(ctrl->position(), 200);
    const Comparaison c = comparerSansCaches(t);
    EXPECT_TRUE(c.egales()) << c.miseEnPage << " / " << c.pixels << " px";
    EXPECT_TRUE(t.erreurs.empty());
}
