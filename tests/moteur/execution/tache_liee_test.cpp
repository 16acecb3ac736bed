#include "moteur/execution/tache_liee.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace moteur;

namespace {

// What a body awaits: it resumes only when the test says so (a dialog's answer, a reply). It is
// awaited through an awaiter of its own, as the engine's awaitables are: a plain task copies what
// it is handed by reference to await, and a copy would keep the handle to itself.
struct Signal {
    std::coroutine_handle<> attente;
    struct Attendeur {
        Signal* signal;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const noexcept { signal->attente = h; }
        int await_resume() const noexcept { return 7; }
    };
    Attendeur operator co_await() noexcept { return {this}; }
    void emettre() { std::exchange(attente, {}).resume(); }
};

QCoro::Task<int> sousTache(Signal& s) {
    co_return co_await s;
}

struct Trace {
    std::vector<std::string> etapes;
    void operator()(std::string e) { etapes.push_back(std::move(e)); }
};

// What a scope guard in the body does: runs however the body ends.
struct AlaSortie {
    Trace& trace;
    ~AlaSortie() { trace("sortie"); }
};

TacheLiee corps(Signal& s, Trace& trace) {
    AlaSortie sortie{trace};
    const int v = co_await sousTache(s);
    trace("reprise " + std::to_string(v));
    co_await s;
    trace("fin");
}

TacheLiee englobant(Signal& s, Trace& trace) {
    co_await corps(s, trace);
    trace("apres corps");
}

// The launcher's side: awaits the bound task and says how it came back. It runs under no guard:
// the bound body's guard is never in effect in whoever awaits it.
QCoro::Task<> attendre(TacheLiee t, Trace& trace) {
    co_await t; // awaited in place: `t` still answers below
    EXPECT_EQ(PorteeGarde::courante(), nullptr);
    trace(t.abandonnee() ? "abandonnee" : "terminee");
}

TEST(TacheLiee, ReprendTantQueSonProprietaireVitEtSArreteAuRetourSinon) {
    struct Cas {
        int tourDeDisparition; // the owner goes before this resume (0: never)
        std::vector<std::string> attendu;
    };
    const std::vector<Cas> cas = {
        {0, {"reprise 7", "fin", "sortie", "terminee"}},
        {1, {"sortie", "abandonnee"}},
        {2, {"reprise 7", "sortie", "abandonnee"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.tourDeDisparition);
        Signal s;
        Trace trace;
        auto proprietaire = std::make_unique<Vie>();
        QCoro::Task<> lanceur = [&] {
            const PorteeGarde portee(proprietaire->garde());
            return attendre(corps(s, trace), trace);
        }();
        for (int tour = 1; tour <= 2 && s.attente; ++tour) {
            if (tour == c.tourDeDisparition) proprietaire.reset();
            s.emettre();
        }
        EXPECT_EQ(trace.etapes, c.attendu);
        EXPECT_TRUE(lanceur.isReady());
    }
}

TEST(TacheLiee, UneTacheLieeCreeeDansUnCorpsLieSuitLaMemeGardeEtArreteTouteLaChaine) {
    Signal s;
    Trace trace;
    auto proprietaire = std::make_unique<Vie>();
    QCoro::Task<> lanceur = [&] {
        const PorteeGarde portee(proprietaire->garde());
        return attendre(englobant(s, trace), trace);
    }();
    s.emettre();
    proprietaire.reset();
    s.emettre();
    EXPECT_EQ(trace.etapes, (std::vector<std::string>{"reprise 7", "sortie", "abandonnee"}));
    EXPECT_TRUE(lanceur.isReady());
    EXPECT_EQ(PorteeGarde::courante(), nullptr);
}

// The owner goes while the body runs (the action itself closes its screen): the body stops at its
// next `co_await`, even one that would not suspend.
TacheLiee fermeSonEcran(Signal& s, Trace& trace, std::unique_ptr<Vie>& proprietaire) {
    AlaSortie sortie{trace};
    co_await s;
    proprietaire.reset();
    co_await std::suspend_never{};
    trace("apres fermeture");
}

TEST(TacheLiee, UnProprietaireQuiPartPendantLeCorpsLArreteAuCoAwaitSuivant) {
    Signal s;
    Trace trace;
    auto proprietaire = std::make_unique<Vie>();
    QCoro::Task<> lanceur = [&] {
        const PorteeGarde portee(proprietaire->garde());
        return attendre(fermeSonEcran(s, trace, proprietaire), trace);
    }();
    s.emettre();
    EXPECT_EQ(trace.etapes, (std::vector<std::string>{"sortie", "abandonnee"}));
    EXPECT_TRUE(lanceur.isReady());
}

// Nobody awaits it (its task object is dropped at once): its frame frees itself when the body ends
// or when its owner is found gone, and its scope guards run either way (the leak check sees the rest).
TEST(TacheLiee, UneTacheLacheeSeLibereASaFinOuAuDepartDeSonProprietaire) {
    for (const bool depart : {false, true}) {
        SCOPED_TRACE(depart);
        Signal s;
        Trace trace;
        auto proprietaire = std::make_unique<Vie>();
        {
            const PorteeGarde portee(proprietaire->garde());
            corps(s, trace);
        }
        s.emettre();
        if (depart) proprietaire.reset();
        s.emettre();
        const std::vector<std::string> attendu = depart ? std::vector<std::string>{"reprise 7", "sortie"}
                                                        : std::vector<std::string>{"reprise 7", "fin", "sortie"};
        EXPECT_EQ(trace.etapes, attendu);
        EXPECT_FALSE(s.attente);
    }
}

TEST(TacheLiee, SansGardeEnEffetElleSeDerouleEtRendSonException) {
    Signal s;
    Trace trace;
    auto echoue = [](Signal& s) -> TacheLiee {
        co_await s;
        throw std::runtime_error("refus");
    };
    bool attrape = false;
    auto lanceur = [&]() -> QCoro::Task<> {
        try {
            co_await echoue(s);
        } catch (const std::runtime_error&) {
            attrape = true;
        }
    }();
    s.emettre();
    EXPECT_TRUE(attrape);
    EXPECT_TRUE(lanceur.isReady());
}

} // namespace
