// Random walks over a screen, each frame checked against one made afresh: steps are drawn from a
// seed among the kinds a screen offers (a reading replaced, a tick of the clock, a resize, a scroll,
// a dialog opened…); after a step, the frame the view made step by step is compared with a fresh
// one (see releve.h). On a difference the walk is replayed from a new screen and shrunk to the
// shortest sequence of steps that still differs.
//
//     IssueMarche m = marcher([](const auto& f) { MonTerrain t; f(t); }, graine, 300);
//     EXPECT_FALSE(m.ecart) << m.rapport;
#pragma once

#include "moteur/essai/releve.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class Testeur;

// One kind of step: `faire(alea)` acts on the screen, `alea` choosing among its variants (which
// item, which width…), the same `alea` doing the same on a screen in the same state.
struct GenrePas {
    std::string nom;
    std::function<void(uint32_t alea)> faire;
};

// What a walk runs on: a screen in a harness, made afresh for every replay.
class TerrainMarche {
public:
    virtual ~TerrainMarche() = default;
    virtual Testeur& testeur() = 0;
    virtual std::vector<GenrePas> genres() = 0;
    // After a step: lets what it started settle (the network answers, the frames run).
    virtual void laisser() {}
    // The frame compared with a fresh one. By default with the frame the same view makes once it
    // has dropped its caches (which keeps every state, a dialog open, a scroll, a text typed, but
    // makes the next steps start from fresh caches: checks come after some steps only).
    virtual Comparaison verifier() { return comparerSansCaches(testeur()); }
};

struct PasMarche {
    size_t genre = 0;
    uint32_t alea = 0;
    bool verifie = true; // the frame is checked after this step
    bool operator==(const PasMarche&) const = default;
};

struct IssueMarche {
    int pas = 0; // steps run
    // The shortest sequence found that still differs, and its last check.
    std::optional<std::vector<PasMarche>> ecart;
    Comparaison comparaison;
    std::string rapport; // the steps in words and the difference
};

// Runs `f` on a new terrain (made and torn down around the call: a fixture may only live in a scope).
using FabriqueTerrain = std::function<void(const std::function<void(TerrainMarche&)>& f)>;

// Runs `nombre` steps drawn from `graine`, checking some; on a difference, shrinks it (at most
// `rejeuxMax` replays) and, when `traces` is given, saves both images and the steps there
// (`<traces>-pas-a-pas.png`, `-neuve.png`, `-ecart.png`, `-pas.txt`).
IssueMarche marcher(const FabriqueTerrain& fabrique, uint64_t graine, int nombre, const QString& traces = {},
                    int rejeuxMax = 80);
// Replays `pas` on a new screen; the first check that differs (its step's index), none when all hold.
std::optional<std::pair<size_t, Comparaison>> rejouer(const FabriqueTerrain& fabrique, const std::vector<PasMarche>& pas);
// Steps any screen in a harness takes: a tap on something that answers taps, text typed into a field
// (focused first) and erased, the focus moved, the window resized across the layout breakpoints (640,
// 768, 1024 px) at r = 1 and 1.5, a scroll, the system back action (a dialog or a sheet closes), time
// passing (animations, clocks).
std::vector<GenrePas> pasDEcran(Testeur& t);

// The seed and length of a walk: those given, unless the environment gives others
// (BRASTO_MARCHE_GRAINE, BRASTO_MARCHE_PAS: the long run of `make marche`).
std::pair<uint64_t, int> parametresMarche(uint64_t graine, int pas);
// The steps in words, one a line.
std::string decrirePas(const std::vector<GenrePas>& genres, const std::vector<PasMarche>& pas);

} // namespace moteur
