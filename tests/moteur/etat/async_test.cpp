// Asynchronous providers: loading, data and error with the previous outcome kept, builds that end
// too late, async notifiers, waiting for a value, and disposal while a build is in flight.
#include "moteur/etat/conteneur.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace moteur;

namespace {

// Each build waits on a gate that the test opens.
std::vector<std::shared_ptr<Attente<int>>> portes;
std::shared_ptr<Attente<int>> nouvellePorte() {
    portes.push_back(std::make_shared<Attente<int>>());
    return portes.back();
}

const FournisseurAsync<int> lentProvider{[](Ref) -> QCoro::Task<int> {
    auto porte = nouvellePorte();
    co_return co_await *porte;
}};

// A read per path, dropped when nothing watches it.
const FamilleAsync<std::string, std::string> lectureProvider{
    [](Ref, std::string chemin) -> QCoro::Task<std::string> {
        auto porte = nouvellePorte();
        co_return chemin + "=" + std::to_string(co_await *porte);
    },
    Disposition::automatique};

// Like the printer list: loaded on first read, replaced whole after a write that first awaits it.
int abandons = 0;
struct Liste : NotifierAsync<std::vector<std::string>> {
    std::string premier = "a";
    QCoro::Task<std::vector<std::string>> construire() override {
        const Ref r = ref();
        auto porte = nouvellePorte();
        const int n = co_await *porte;
        if (!r.vivant()) ++abandons; // the object is still there, its provider is not
        co_return std::vector<std::string>(n, premier);
    }
    QCoro::Task<> ajouter(std::string nom) {
        auto liste = co_await attendre();
        liste.push_back(nom);
        poserDonnee(std::move(liste));
    }
};
const FournisseurNotifierAsync<Liste> listeProvider;

template <class T> struct Issue {
    std::optional<T> valeur;
    std::string erreur;
    bool finie = false;
};
template <class T> QCoro::Task<> recueillir(QCoro::Task<T> tache, std::shared_ptr<Issue<T>> issue) {
    try {
        issue->valeur = co_await std::move(tache);
    } catch (const std::exception& e) {
        issue->erreur = e.what();
    }
    issue->finie = true;
}

// Opens the gates a test left shut, so that no coroutine stays suspended after it.
class Async : public ::testing::Test {
protected:
    void SetUp() override { portes.clear(); }
    void TearDown() override {
        for (auto& porte : portes)
            porte->tenir(0);
    }
};

} // namespace

TEST_F(Async, ChargementPuisDonneePuisErreurEnGardantLaDonneePrecedente) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    std::vector<PhaseAsync> phases;
    auto abonnement =
        c.ecouter(lentProvider, [&](const ValeurAsync<int>& v) { phases.push_back(v.phase()); });
    EXPECT_TRUE(c.lire(lentProvider).enChargement());
    EXPECT_EQ(c.lire(lentProvider).donnee(), nullptr);

    portes[0]->tenir(4);
    ASSERT_TRUE(c.lire(lentProvider).estDonnee());
    EXPECT_EQ(*c.lire(lentProvider).donnee(), 4);

    c.invalider(lentProvider);
    o.vider(); // listened to: rebuilt after the step
    ASSERT_EQ(portes.size(), 2u);
    EXPECT_TRUE(c.lire(lentProvider).enChargement());
    EXPECT_EQ(*c.lire(lentProvider).donnee(), 4);

    portes[1]->rompre(std::make_exception_ptr(std::runtime_error("Connexion impossible.")));
    const auto& enErreur = c.lire(lentProvider);
    ASSERT_TRUE(enErreur.estErreur());
    EXPECT_EQ(enErreur.messageErreur(), "Connexion impossible.");
    EXPECT_EQ(*enErreur.donnee(), 4);

    c.invalider(lentProvider);
    o.vider();
    const auto& encore = c.lire(lentProvider);
    EXPECT_TRUE(encore.enChargement());
    EXPECT_NE(encore.erreur(), nullptr); // the failure stays shown until the new outcome
    EXPECT_EQ(encore.messageErreur(), "Connexion impossible.");
    portes[2]->tenir(9);
    EXPECT_TRUE(c.lire(lentProvider).estDonnee());
    EXPECT_EQ(c.lire(lentProvider).erreur(), nullptr);
    EXPECT_EQ(phases, (std::vector<PhaseAsync>{PhaseAsync::donnee, PhaseAsync::chargement, PhaseAsync::erreur,
                                               PhaseAsync::chargement, PhaseAsync::donnee}));
}

TEST_F(Async, UneConstructionFinieApresSonInvalidationNePubliePas) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    c.lire(lentProvider);
    c.invalider(lentProvider);
    c.lire(lentProvider);
    ASSERT_EQ(portes.size(), 2u);
    portes[1]->tenir(2);
    portes[0]->tenir(1); // the older build ends last
    EXPECT_EQ(*c.lire(lentProvider).donnee(), 2);

    // A state set by hand wins over the build in flight.
    auto& liste = c.notifier(listeProvider);
    liste.poserDonnee({"x"});
    portes[2]->tenir(3);
    EXPECT_EQ(*c.lire(listeProvider).donnee(), std::vector<std::string>{"x"});
}

TEST_F(Async, AttendreDonneLaValeurChargeeOuSonErreur) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    // A write that awaits the loaded list, then replaces it whole.
    auto ajout = c.notifier(listeProvider).ajouter("b");
    EXPECT_FALSE(ajout.isReady());
    portes[0]->tenir(1);
    EXPECT_TRUE(ajout.isReady());
    EXPECT_EQ(*c.lire(listeProvider).donnee(), (std::vector<std::string>{"a", "b"}));

    auto reussie = std::make_shared<Issue<int>>();
    recueillir(c.attendre(lentProvider), reussie);
    auto echouee = std::make_shared<Issue<int>>();
    c.invalider(lentProvider);
    recueillir(c.attendre(lentProvider), echouee);
    EXPECT_FALSE(reussie->finie);
    portes[1]->tenir(5); // invalidated: its outcome is not the provider's
    EXPECT_FALSE(reussie->finie);
    portes[2]->rompre(std::make_exception_ptr(std::runtime_error("refus")));
    EXPECT_EQ(reussie->erreur, "refus");
    EXPECT_EQ(echouee->erreur, "refus");

    auto perdue = std::make_shared<Issue<int>>();
    {
        Conteneur court(o);
        recueillir(court.attendre(lentProvider), perdue);
    }
    EXPECT_EQ(perdue->erreur, "fournisseur libéré");
}

TEST_F(Async, UneConstructionEnCoursApresLaLiberationNeTouchePlusRien) {
    OrdonnanceurManuel o;
    abandons = 0;
    auto c = std::make_unique<Conteneur>(o);
    c->lire(listeProvider);
    c->lire(lentProvider);
    auto abonnement = c->ecouter(lentProvider, [] { ADD_FAILURE() << "publié après la libération"; });
    c.reset();
    portes[0]->tenir(2); // the notifier's build resumes: its object is kept, its Ref is dead
    portes[1]->tenir(3);
    EXPECT_EQ(abandons, 1);
    o.vider();
}

// A build stays counted until its task ends, even once its provider was invalidated or disposed:
// what waits for the count before a shutdown leaves no task suspended.
TEST_F(Async, LesConstructionsSontCompteesJusquALaFinDeLeurTache) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    EXPECT_EQ(c.constructionsEnCours(), 0);
    c.lire(lentProvider);
    {
        auto garde = c.ecouter(lectureProvider("/salle"), [] {});
        c.lire(lectureProvider("/salle"));
        EXPECT_EQ(c.constructionsEnCours(), 2);
    }
    o.vider(); // the read lost its last listener: disposed, its task still waits
    EXPECT_FALSE(c.existe(lectureProvider("/salle")));
    c.invalider(lentProvider);
    c.lire(lentProvider);
    EXPECT_EQ(c.constructionsEnCours(), 3);
    for (auto& porte : std::vector(portes))
        porte->tenir(1);
    EXPECT_EQ(c.constructionsEnCours(), 0);
}

TEST_F(Async, UneFamilleAsynchroneLitChaqueCheminAPart) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    auto salle = c.ecouter(lectureProvider("/salle"), [] {});
    auto caisse = c.ecouter(lectureProvider("/caisse"), [] {});
    ASSERT_EQ(portes.size(), 2u);
    portes[1]->tenir(2);
    portes[0]->tenir(1);
    EXPECT_EQ(*c.lire(lectureProvider("/salle")).donnee(), "/salle=1");
    EXPECT_EQ(*c.lire(lectureProvider("/caisse")).donnee(), "/caisse=2");

    c.invalider(lectureProvider("/salle"));
    o.vider();
    ASSERT_EQ(portes.size(), 3u);
    EXPECT_TRUE(c.lire(lectureProvider("/salle")).enChargement());
    EXPECT_TRUE(c.lire(lectureProvider("/caisse")).estDonnee());

    salle.annuler(); // dropped while its read is in flight: the read ends without a provider
    o.vider();
    EXPECT_FALSE(c.existe(lectureProvider("/salle")));
    portes[2]->tenir(3);
    auto encore = c.ecouter(lectureProvider("/salle"), [] {}); // a later watch starts from loading
    EXPECT_TRUE(c.lire(lectureProvider("/salle")).enChargement());
    EXPECT_EQ(c.lire(lectureProvider("/salle")).donnee(), nullptr);
}
