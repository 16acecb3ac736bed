// The state container on synchronous providers: lazy creation, families, read versus watch,
// notification on change, dependencies, auto-dispose, disposal, errors at the container's edge.
#include "moteur/etat/conteneur.h"
#include "moteur/etat/surveillant.h"

#include "commun/attendre.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace moteur;

namespace {

struct Compteur : Notifier<int> {
    int construire() override { return 0; }
    void poser(int v) { poserEtat(v); }
};
const FournisseurNotifier<Compteur> compteurProvider;

int constructionsService = 0;
struct Service {
    int numero;
};
const Fournisseur<std::shared_ptr<Service>> serviceProvider{
    [](Ref) { return std::make_shared<Service>(Service{++constructionsService}); }};

int constructionsDouble = 0;
const Fournisseur<int> doubleProvider{[](Ref ref) {
    ++constructionsDouble;
    return ref.surveiller(compteurProvider) * 2;
}};
int constructionsLu = 0;
const Fournisseur<int> luProvider{[](Ref ref) {
    ++constructionsLu;
    return ref.lire(compteurProvider);
}};
const Fournisseur<bool> positifProvider{[](Ref ref) { return ref.surveiller(compteurProvider) > 0; }};

int constructionsFamille = 0;
const Famille<std::pair<std::string, int>, std::string> lectureProviderConteneur{
    [](Ref, std::pair<std::string, int> cle) {
        ++constructionsFamille;
        return cle.first + "/" + std::to_string(cle.second) + "#" + std::to_string(constructionsFamille);
    }};

// A notifier per argument, built from it.
struct Etiquette : Notifier<std::string> {
    explicit Etiquette(std::string texte) : texte(std::move(texte)) {}
    std::string construire() override { return texte; }
    std::string texte;
};
const FamilleNotifier<std::string, Etiquette> etiquetteProvider{
    [](std::string texte) { return std::make_shared<Etiquette>(std::move(texte)); }};

int constructionsAuto = 0;
int liberationsAuto = 0;
const Famille<std::string, std::string> autoProvider{[](Ref ref, std::string cle) {
                                                         ++constructionsAuto;
                                                         ref.surDisposition([] { ++liberationsAuto; });
                                                         return cle;
                                                     },
                                                     Disposition::automatique};
const Fournisseur<std::string> gardienProvider{[](Ref ref) { return ref.surveiller(autoProvider("garde")); }};

std::vector<std::string> journal;
const Fournisseur<int> sourceProvider{[](Ref ref) {
    ref.surDisposition([] { journal.push_back("source"); });
    return 1;
}};
const Fournisseur<int> dependantProvider{[](Ref ref) {
    ref.surDisposition([] { journal.push_back("dependant"); });
    ref.planifier([] { journal.push_back("microtache"); });
    return ref.surveiller(sourceProvider) + 1;
}};
Flux<int> fluxSource;
const FournisseurFlux<int> fluxProvider{[](Ref, std::function<void(int)> emettre) {
    return fluxSource.ecouter([emettre](const int& v) { emettre(v); });
}};

// Listens to the counter for as long as its build lives (as the staff session follows start-up).
std::vector<int> vusParTemoin;
const Fournisseur<int> temoinProvider{[](Ref ref) {
    ref.ecouter(compteurProvider, [](const int& v) { vusParTemoin.push_back(v); });
    return 0;
}};

// Like the device start-up: the build gives "chargement" and schedules the start right after.
int demarrages = 0;
struct Demarrage : Notifier<std::string> {
    std::string construire() override {
        ref().planifier([this] {
            ++demarrages;
            poserEtat("pret");
        });
        return "chargement";
    }
};
const FournisseurNotifier<Demarrage> demarrageProvider;

} // namespace

TEST(Conteneur, ChaqueFournisseurEstCreeALaPremiereLectureUneFoisParConteneur) {
    OrdonnanceurManuel o;
    constructionsService = 0;
    Conteneur c(o);
    EXPECT_EQ(constructionsService, 0);
    EXPECT_FALSE(c.existe(serviceProvider));
    const auto premier = c.lire(serviceProvider);
    EXPECT_EQ(c.lire(serviceProvider), premier);
    EXPECT_EQ(constructionsService, 1);
    EXPECT_EQ(&c.notifier(compteurProvider), &c.notifier(compteurProvider));

    Conteneur autre(o);
    EXPECT_NE(autre.lire(serviceProvider), premier);
    EXPECT_EQ(constructionsService, 2);
    o.vider();
    EXPECT_EQ(c.lire(serviceProvider), premier); // kept: not an auto-dispose provider
}

TEST(Conteneur, LesMembresDUneFamilleSontDistinctsEtRelusApresInvalidation) {
    OrdonnanceurManuel o;
    constructionsFamille = 0;
    Conteneur c(o);
    const std::string a = c.lire(lectureProviderConteneur({"/salle", 0}));
    EXPECT_EQ(c.lire(lectureProviderConteneur({"/salle", 0})), a);
    const std::string b = c.lire(lectureProviderConteneur({"/salle", 10}));
    EXPECT_EQ(a, "/salle/0#1");
    EXPECT_EQ(b, "/salle/10#2");

    c.invalider(lectureProviderConteneur({"/salle", 0}));
    EXPECT_EQ(constructionsFamille, 2); // rebuilt on the next read only
    EXPECT_EQ(c.lire(lectureProviderConteneur({"/salle", 0})), "/salle/0#3");
    EXPECT_EQ(c.lire(lectureProviderConteneur({"/salle", 10})), b);

    c.invalider(lectureProviderConteneur); // every member
    EXPECT_EQ(c.lire(lectureProviderConteneur({"/salle", 10})), "/salle/10#4");
    EXPECT_EQ(c.lire(lectureProviderConteneur({"/salle", 0})), "/salle/0#5");
    c.invalider(lectureProviderConteneur({"/jamais-lu", 0})); // nothing to do

    EXPECT_EQ(c.lire(etiquetteProvider("cuisine")), "cuisine");
    EXPECT_NE(&c.notifier(etiquetteProvider("cuisine")), &c.notifier(etiquetteProvider("bar")));
    EXPECT_EQ(&c.notifier(etiquetteProvider("bar")), &c.notifier(etiquetteProvider("bar")));
}

TEST(Conteneur, UnEcouteurNEstAppeleQueSurUnChangementEtLaLectureNAbonnePas) {
    OrdonnanceurManuel o;
    constructionsDouble = constructionsLu = 0;
    Conteneur c(o);
    std::vector<std::pair<int, int>> changements;
    auto abonnement = c.ecouter(compteurProvider, [&](const int* ancien, const int& nouveau) {
        changements.emplace_back(ancien ? *ancien : -1, nouveau);
    });
    int doubles = 0, positifs = 0;
    auto surDouble = c.ecouter(doubleProvider, [&](const int& v) { doubles = v; });
    auto surPositif = c.ecouter(positifProvider, [&] { ++positifs; });
    EXPECT_EQ(c.lire(luProvider), 0);

    auto& compteur = c.notifier(compteurProvider);
    compteur.poser(0); // same state: nobody is told
    compteur.poser(3);
    compteur.poser(3);
    EXPECT_EQ(changements, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(constructionsDouble, 1); // the dependent is rebuilt after the current step
    EXPECT_EQ(o.vider() > 0, true);
    EXPECT_EQ(constructionsDouble, 2);
    EXPECT_EQ(doubles, 6);
    EXPECT_EQ(positifs, 1);

    compteur.poser(5);
    o.vider();
    EXPECT_EQ(doubles, 10);
    EXPECT_EQ(positifs, 1);           // rebuilt, still true: its listeners are not told
    EXPECT_EQ(c.lire(luProvider), 0); // read, not watched: never rebuilt
    EXPECT_EQ(constructionsLu, 1);

    // Invalidating the dependency rebuilds it and, through it, its dependents.
    c.invalider(compteurProvider);
    EXPECT_EQ(compteur.etat(), 5); // until the next step
    o.vider();
    EXPECT_EQ(compteur.etat(), 0);
    EXPECT_EQ(doubles, 0);
    EXPECT_EQ(positifs, 2);
    EXPECT_EQ(changements.back(), (std::pair<int, int>{5, 0}));

    abonnement.annuler();
    compteur.poser(8);
    EXPECT_EQ(changements.size(), 3u);

    // A listener registered by a build ends with that build.
    vusParTemoin.clear();
    c.lire(temoinProvider);
    compteur.poser(9);
    c.invalider(temoinProvider);
    compteur.poser(10);
    c.lire(temoinProvider);
    compteur.poser(11);
    EXPECT_EQ(vusParTemoin, (std::vector<int>{9, 11}));
}

TEST(Conteneur, UnMembreAutomatiqueEstLibereApresSonDernierEcouteur) {
    OrdonnanceurManuel o;
    constructionsAuto = liberationsAuto = 0;
    Conteneur c(o);
    auto abonnement = c.ecouter(autoProvider("a"), [] {});
    o.vider();
    EXPECT_TRUE(c.existe(autoProvider("a")));
    abonnement.annuler();
    EXPECT_TRUE(c.existe(autoProvider("a"))); // released after the current step
    o.vider();
    EXPECT_FALSE(c.existe(autoProvider("a")));
    EXPECT_EQ(liberationsAuto, 1);

    // Read without listening: released too; listened to again within the step: kept.
    EXPECT_EQ(c.lire(autoProvider("b")), "b");
    auto autre = c.ecouter(autoProvider("c"), [] {});
    autre.annuler();
    autre = c.ecouter(autoProvider("c"), [] {});
    o.vider();
    EXPECT_FALSE(c.existe(autoProvider("b")));
    EXPECT_TRUE(c.existe(autoProvider("c")));

    // A provider that watches it keeps it; its disposal lets it go.
    auto surGardien = c.ecouter(gardienProvider, [] {});
    o.vider();
    EXPECT_TRUE(c.existe(autoProvider("garde")));
    const int avant = constructionsAuto;
    c.invalider(gardienProvider); // rebuilt: it watches the same member again, which is kept
    o.vider();
    EXPECT_EQ(constructionsAuto, avant);
    surGardien.annuler();
    o.vider();
    EXPECT_TRUE(c.existe(autoProvider("garde"))); // its watcher is kept alive, and so is it
    c.ecouter(autoProvider("a"), [] {}).annuler();
    EXPECT_EQ(constructionsAuto, avant + 1); // built afresh after its release
    o.vider();
    EXPECT_FALSE(c.existe(autoProvider("a")));
}

TEST(Conteneur, LaLiberationArreteToutEtRienNeTourneApres) {
    OrdonnanceurManuel o;
    journal.clear();
    auto c = std::make_unique<Conteneur>(o);
    int appels = 0;
    auto externe = c->ecouter(compteurProvider, [&] { ++appels; });
    EXPECT_EQ(c->lire(dependantProvider), 2);
    EXPECT_EQ(c->lire(fluxProvider).enChargement(), true);
    fluxSource.emettre(7);
    EXPECT_EQ(*c->lire(fluxProvider).donnee(), 7);
    EXPECT_EQ(fluxSource.nombreEcouteurs(), 1u);
    auto& compteur = c->notifier(compteurProvider);
    const GardeNotifier garde = compteur.garde();
    EXPECT_TRUE(garde.vivant());

    c->invalider(dependantProvider); // disposal callbacks of a build run when it ends
    EXPECT_EQ(journal, (std::vector<std::string>{"dependant"}));
    EXPECT_EQ(c->lire(dependantProvider), 2);

    c.reset();
    // Dependent first, then what it depends on; the microtasks of the builds never run.
    EXPECT_EQ(journal, (std::vector<std::string>{"dependant", "dependant", "source"}));
    EXPECT_FALSE(garde.vivant());
    EXPECT_EQ(fluxSource.nombreEcouteurs(), 0u);
    o.vider();
    EXPECT_EQ(journal.size(), 3u);
    externe.annuler(); // after the container: nothing to do, nothing to crash
    EXPECT_EQ(appels, 0);
}

TEST(Conteneur, LesExceptionsSArretentAuBordDuConteneur) {
    OrdonnanceurManuel o;
    Conteneur c(o);
    std::vector<std::string> erreurs;
    c.poserGestionnaireErreur([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            erreurs.emplace_back(x.what());
        }
    });
    int suivants = 0;
    auto fautif = c.ecouter(compteurProvider, [](const int&) { throw std::runtime_error("écouteur"); });
    auto suivant = c.ecouter(compteurProvider, [&](const int&) { ++suivants; });
    c.notifier(compteurProvider).poser(1);
    EXPECT_EQ(suivants, 1);

    c.planifier([] { throw std::runtime_error("microtâche"); });
    o.vider();
    c.lancer([]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("tâche");
    }());
    ASSERT_TRUE(essai::attendreQue([&] { return erreurs.size() == 3; }));
    EXPECT_EQ(erreurs, (std::vector<std::string>{"écouteur", "microtâche", "tâche"}));
}

TEST(Conteneur, UneConstructionPlanifieSonDemarrageJusteApres) {
    demarrages = 0;
    Conteneur c; // microtasks on the Qt event loop
    EXPECT_EQ(c.lire(demarrageProvider), "chargement");
    EXPECT_EQ(demarrages, 0);
    ASSERT_TRUE(essai::attendreQue([&] { return c.lire(demarrageProvider) == "pret"; }));
    EXPECT_EQ(demarrages, 1);

    // A build that ended before its microtask ran does not start.
    c.invalider(demarrageProvider);
    EXPECT_EQ(c.lire(demarrageProvider), "chargement");
    c.invalider(demarrageProvider);
    EXPECT_EQ(c.lire(demarrageProvider), "chargement");
    ASSERT_TRUE(essai::attendreQue([&] { return c.lire(demarrageProvider) == "pret"; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(demarrages, 2);
}

// How a UI node watches: one rebuild request per build whatever changes, subscriptions of the
// previous build dropped, watched auto-dispose members kept across rebuilds.
TEST(Conteneur, UnSurveillantDemandeUneReconstructionParChangement) {
    OrdonnanceurManuel o;
    constructionsAuto = liberationsAuto = 0;
    Conteneur c(o);
    int demandes = 0;
    Surveillant surveillant(c, [&] { ++demandes; });
    auto construire = [&] {
        surveillant.commencer();
        return std::to_string(surveillant.surveiller(compteurProvider)) +
               surveillant.surveiller(autoProvider("x")) +
               std::to_string(surveillant.surveiller(doubleProvider));
    };
    EXPECT_EQ(construire(), "0x0");
    auto& compteur = c.notifier(compteurProvider);
    compteur.poser(1);
    o.vider(); // the dependent changes too: still one request
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(construire(), "1x2");
    o.vider();
    EXPECT_EQ(constructionsAuto, 1);
    compteur.poser(2);
    o.vider();
    EXPECT_EQ(demandes, 2);
    surveillant.arreter();
    compteur.poser(3);
    o.vider();
    EXPECT_EQ(demandes, 2);
    EXPECT_FALSE(c.existe(autoProvider("x")));
}
