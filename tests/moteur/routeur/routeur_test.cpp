// The router follows the states through its refresh trigger: one redirect rule, evaluated again on
// each notification, decides the location; other changes of the followed states do not refresh.
#include "moteur/routeur/routeur.h"

#include "moteur/etat/conteneur.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace moteur;

namespace {

// A string state that starts at "chargement"; poser hands poserEtat to the test so each step can
// set the state from outside.
struct AppliRouteur : Notifier<std::string> {
    std::string construire() override { return "chargement"; }
    void poser(std::string e) { poserEtat(std::move(e)); }
};
const FournisseurNotifier<AppliRouteur> appliProvider;

// The defaulted equality compares all three fields, version included, so a version change alone is
// still a new state to the notifier.
struct Equipe {
    std::optional<std::string> membre;
    bool verrouille = false;
    int version = 0;
    bool operator==(const Equipe&) const = default;
};
struct EquipeNotifier : Notifier<Equipe> {
    Equipe construire() override { return {}; }
    void poser(Equipe e) { poserEtat(std::move(e)); }
};
const FournisseurNotifier<EquipeNotifier> equipeProvider;

struct Patron : Notifier<std::string> {
    std::string construire() override { return "ferme"; }
    void poser(std::string e) { poserEtat(std::move(e)); }
};
const FournisseurNotifier<Patron> patronProvider;

// The order of the checks decides ties: "chargement" beats everything, then any patron state other
// than "ferme". For example, appli "alier" with patron "chargement" gives "/patron", not "/lier".
std::string destination(const std::string& appli, const Equipe& equipe, const std::string& patron) {
    if (appli == "chargement") return "/";
    if (patron != "ferme") return "/patron";
    if (appli == "erreur") return "/erreur";
    if (appli == "alier") return "/lier";
    if (appli == "cuisine") return "/service";
    if (equipe.membre && !equipe.verrouille) return "/service";
    return "/connexion";
}

// The locations the router accepts; aller and the redirect rule are refused outside this list.
const std::vector<std::string> emplacements{"/",          "/erreur",  "/lier",  "/relais",
                                            "/connexion", "/service", "/patron"};

} // namespace

TEST(Routeur, LaRedirectionSuitChaqueRelanceEtSeulementElle) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    int evaluations = 0;
    // The rule ignores the location it is given and reads all three states from the container;
    // evaluations counts its runs.
    Routeur routeur(emplacements, [&](const std::string&) -> std::optional<std::string> {
        ++evaluations;
        return destination(c.lire(appliProvider), c.lire(equipeProvider), c.lire(patronProvider));
    });
    routeur.relance().suivre(c, appliProvider);
    // The selector reduces the patron state to "is it closed", so "chargement" then "a_connecter"
    // both give false and the second step does not refresh.
    routeur.relance().suivre(c, patronProvider, [](const std::string& p) { return p == "ferme"; });
    // Only the member and the lock are compared, so a state differing in version alone gives an
    // equal pair and no refresh.
    routeur.relance().suivre(c, equipeProvider,
                             [](const Equipe& e) { return std::make_pair(e.membre, e.verrouille); });
    std::vector<std::string> vus;
    // Collects each location the router reports: seven entries for nine steps, since the two steps
    // without a refresh add none.
    auto abonnement = routeur.ecouter([&](const std::string& e) { vus.push_back(e); });
    EXPECT_EQ(routeur.emplacement(), "/");

    struct Pas {
        std::function<void()> changement;
        std::string attendu;
        bool relance;
    };
    auto& appli = c.notifier(appliProvider);
    auto& equipe = c.notifier(equipeProvider);
    auto& patron = c.notifier(patronProvider);
    const std::vector<Pas> pas{
        {[&] { appli.poser("alier"); }, "/lier", true},
        {[&] { patron.poser("chargement"); }, "/patron", true},
        {[&] { patron.poser("a_connecter"); }, "/patron", false}, // still not closed
        {[&] { patron.poser("ferme"); }, "/lier", true},
        {[&] { appli.poser("pret"); }, "/connexion", true},
        {[&] {
             equipe.poser({"m1", false, 0});
         },
         "/service", true},
        {[&] {
             equipe.poser({"m1", false, 1});
         },
         "/service", false}, // version only
        {[&] {
             equipe.poser({"m1", true, 1});
         },
         "/connexion", true},
        {[&] { appli.poser("cuisine"); }, "/service", true},
    };
    int relances = 0;
    auto surRelance = routeur.relance().ecouter([&] { ++relances; });
    for (const auto& p : pas) {
        const int avantRelances = relances, avantEvaluations = evaluations;
        p.changement();
        EXPECT_EQ(routeur.emplacement(), p.attendu);
        EXPECT_EQ(relances - avantRelances, p.relance ? 1 : 0) << p.attendu;
        // Checked with ">" rather than an exact count, so only whether the rule ran is fixed, not
        // how many times.
        EXPECT_EQ(evaluations > avantEvaluations, p.relance) << p.attendu; // the rule runs on each refresh
    }
    EXPECT_EQ(vus, (std::vector<std::string>{"/lier", "/patron", "/lier", "/connexion", "/service",
                                             "/connexion", "/service"}));
}

TEST(Routeur, UnEmplacementInconnuOuUneBoucleSontRefuses) {
    // A rule that returns no location leaves a listed location as aller set it.
    Routeur simple({"/", "/lier"}, [](const std::string&) { return std::nullopt; });
    EXPECT_THROW(simple.aller("/ailleurs"), std::invalid_argument);
    simple.aller("/lier");
    EXPECT_EQ(simple.emplacement(), "/lier");

    // Construction already runs the rule; here it sends "/" to the unlisted "/perdu", so
    // construction throws.
    EXPECT_THROW(Routeur({"/"}, [](const std::string&) { return std::string("/perdu"); }),
                 std::invalid_argument);
    // A rule that sends "/" to "/lier" and "/lier" back to "/" never settles, and construction
    // throws logic_error.
    EXPECT_THROW(
        Routeur({"/", "/lier"}, [](const std::string& e) { return std::string(e == "/" ? "/lier" : "/"); }),
        std::logic_error);
}
