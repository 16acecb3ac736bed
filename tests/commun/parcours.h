// The screen walk. Every state a gallery draws (each picture it saves) is a point of the walk.
// - A check added with `ajouterControle` runs at every point, as the galleries run in their own tests;
//   it looks and must leave the screen as it found it.
// - A property added with `ajouterPropriete` acts at each point in turn: the gallery is run again from
//   its start up to that point, the property acts there (taps, types, resizes, leaves), and that run
//   stops. Each property and gallery is a test of its own, `<property>_<Suite>.<Cas>`.
// Galleries are written `GALERIE(Suite, Cas) { … }` instead of `TEST(Suite, Cas)`, so that they can be
// run again.
#pragma once

#include "moteur/base/geometrie.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moteur {
class Noeud;
class Testeur;
} // namespace moteur

namespace essai {

struct PointGalerie {
    moteur::Testeur& t;
    std::string galerie; // "Suite.Cas"
    std::string nom;     // the picture's file name without folder and ".png"
    int rang = 0;        // 0, 1, … in the order the gallery draws its points
    double ratio = 1;
    // Leaves the screen: the fixture's way when it gave one, else the whole tree gives way to an
    // empty one (every screen's state is disposed; the fixture's providers stay).
    void quitter();
    // Switches to another venue where the fixture knows how (owner space); false where it cannot.
    bool changerLieu();
};

// What a fixture tells the walk while it lives: how to leave its screen and how to switch venue.
// The innermost living one holds.
class ContexteGalerie {
public:
    explicit ContexteGalerie(std::function<void()> quitter, std::function<void()> changerLieu = {});
    ~ContexteGalerie();
    ContexteGalerie(const ContexteGalerie&) = delete;
    ContexteGalerie& operator=(const ContexteGalerie&) = delete;

    std::function<void()> quitter, changerLieu;

private:
    ContexteGalerie* m_precedent;
};

// A control on screen that reacts to a tap (a gesture detector with a tap handler) or takes text (an
// editable text), whose centre is inside the view and reaches it when tapped (not covered by another
// route's barrier or a box painted above it).
struct Cible {
    enum class Genre { tape, saisie };
    Genre genre;
    moteur::Noeud* noeud;
    moteur::Rect rect;
    std::string description; // its key, else the texts under it, for messages
};
std::vector<Cible> cibles(moteur::Testeur& t);

// A check run at every point of every gallery of the test program (not during the properties' runs).
// Call it from a static initialiser: `const bool x = essai::ajouterControle("Nom", f);`.
bool ajouterControle(std::string nom, std::function<void(PointGalerie&)> controle);

struct Propriete {
    std::string nom; // a C++ identifier: the tests' suites are named after it
    // The points where it acts (all when empty); the others are passed without a stop.
    std::function<bool(const PointGalerie&)> retenir;
    std::function<void(PointGalerie&)> agir;
};
// Call it from a static initialiser, as `ajouterControle`.
bool ajouterPropriete(Propriete p);

// Runs gallery `galerie` ("Suite.Cas") again for each point `p` keeps and hands that point to `p.agir`;
// answers how many points it acted on. What the registered tests of a property do.
int parcourir(const std::string& galerie, const Propriete& p);
// The galleries of this program, "Suite.Cas", in registration order.
std::vector<std::string> galeries();

// Internal: the gallery registry, filled by GALERIE; a gallery's own test (its checks at each point);
// the tests of each property, made by the test program's main before the tests run.
void inscrireRejeu(const char* nom, void (*rejouer)());
void lancerGalerie(const char* nom, const std::function<void()>& corps);
void inscrireParcours();

template <class Base, class T> bool inscrireGalerie(const char* suite, const char* cas, const char* fichier, int ligne) {
    inscrireRejeu((std::string(suite) + "." + cas).c_str(), &T::rejouer);
    ::testing::RegisterTest(suite, cas, nullptr, nullptr, fichier, ligne, []() -> Base* { return new T; });
    return true;
}

} // namespace essai

// A gallery on a fixture (`GALERIE_F`) or none (`GALERIE`): its test as TEST_F / TEST would make it, and
// a way to run it again (a new fixture set up, the body, the fixture torn down).
#define GALERIE_AVEC(base, suite, cas)                                                                         \
    class suite##_##cas##_Galerie : public base {                                                             \
    public:                                                                                                    \
        void corps();                                                                                          \
        void TestBody() override { ::essai::lancerGalerie(#suite "." #cas, [this] { corps(); }); }            \
        static void rejouer() {                                                                                \
            suite##_##cas##_Galerie g;                                                                         \
            g.SetUp();                                                                                         \
            struct Fin {                                                                                       \
                suite##_##cas##_Galerie& g;                                                                    \
                ~Fin() { g.TearDown(); }                                                                       \
            } fin{g};                                                                                          \
            if (!::testing::Test::HasFatalFailure()) g.corps();                                                \
        }                                                                                                      \
    };                                                                                                         \
    [[maybe_unused]] static const bool suite##_##cas##_inscrite =                                              \
        ::essai::inscrireGalerie<base, suite##_##cas##_Galerie>(#suite, #cas, __FILE__, __LINE__);             \
    void suite##_##cas##_Galerie::corps()
#define GALERIE(suite, cas) GALERIE_AVEC(::testing::Test, suite, cas)
#define GALERIE_F(fixture, cas) GALERIE_AVEC(fixture, fixture, cas)
