// The waiter's heavy frames at 1280 × 800, r = 1.25, each at a small and a large size in the same run:
// the order dialog's first frame over a menu already read (120 and 5 000 dishes in six categories), a
// keystroke in its search field until the painted frame, and the floor grid (60 and 1 200 tables, in
// its scroll view as the floor shows it) after one table's state changed. The device is paired to the
// in-process demo venue; the menu is read (the event loop driven until the dialog shows its dishes)
// before anything is timed, and every timed frame is checked to hold the dishes it should.
#include "ecrans/serveur/commander.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/coffre_systeme.h"
#include "serveur/serveur_factice.h"

#include "moteur/defilement/defilement.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/lancer.h"
#include "moteur/execution/microtaches.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_fichier.h"
#include "tuiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace moteur;

namespace {

// `nombre` dishes "Plat i du jour" in six categories.
Json carte(int nombre) {
    Json categories = Json::array();
    const int parCategorie = (nombre + 5) / 6;
    for (int c = 0; c < 6; ++c) {
        Json plats = Json::array();
        for (int i = 0; i < parCategorie && c * parCategorie + i < nombre; ++i)
            plats.push_back({{"id", "p" + std::to_string(c * parCategorie + i)},
                             {"nom", "Plat " + std::to_string(c * parCategorie + i) + " du jour"},
                             {"prix", 500 + 100 * (i % 20)}});
        categories.push_back(
            {{"id", "c" + std::to_string(c)}, {"nom", "Catégorie " + std::to_string(c)}, {"plats", plats}});
    }
    return Json{{"categories", categories}};
}

// A paired phone on the demo venue whose page keeps the menu read, under a navigator.
struct Lieu {
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    CleAppareil cle = CleAppareil::creer();
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    Testeur t{{1280, 800}, 1.25};

    explicit Lieu(int plats = 120) {
        serveur.semerEquipe();
        serveur.lieu().etat()["carte"] = carte(plats);
        const std::string jeton = serveur.ajouterAppareil("app-banc", "telephone", cle.publiqueSpki());
        const QString d = dossier.path();
        const std::string url = serveur.url();
        const auto racines = serveur.racines();
        const std::string base = (d + "/brasto.sqlite").toStdString();
        poserFabriquesServices(FabriquesServices{
            .coffre = [d] { return std::make_shared<CoffreSysteme>(std::make_unique<StockageFichier>(d)); },
            .api = [url, racines] { return std::make_shared<Api>(url, nullptr, racines); },
            .base = [base] { return std::make_shared<BaseLocale>(base); },
        });
        CoffreSysteme coffre(std::make_unique<StockageFichier>(d));
        bool ecrit = false;
        lancer([](CoffreSysteme& c, std::string j, std::string k, bool* fait) -> QCoro::Task<> {
            co_await c.ecrire("jeton_appareil", j);
            co_await c.ecrire("cle_privee", k);
            *fait = true;
        }(coffre, jeton, cle.enHex(), &ecrit));
        attendre([&] { return ecrit; });
        // A waiter signs in (Koffi, of the demo venue) before any screen reads the menu.
        t.monter(cree<PorteeEtat>(conteneur, cree<BoiteTaillee>(1.0, 1.0)));
        attendre([&] { return pretDe(conteneur.lire(appliProvider)) && !equipe().etat().membres.empty(); });
        std::optional<Membre> koffi;
        for (const Membre& m : equipe().etat().membres)
            if (m.id() == "m-koffi") koffi = m;
        if (koffi) {
            bool fini = false;
            lancer([](EquipeNotifier& e, Membre membre, bool* fait) -> QCoro::Task<> {
                co_await e.connecter(std::move(membre), "2345");
                *fait = true;
            }(equipe(), *koffi, &fini));
            attendre([&] { return fini; });
        }
        t.monter(
            cree<PorteeEtat>(conteneur, cree<Navigateur>(cree<Consommateur>([](Contexte&, Surveillant& s) {
                                 s.surveiller(lectureProvider("/menus/chez-essai"));
                                 return cree<BoiteTaillee>(1.0, 1.0, nullptr, Cle("page"));
                             }))));
        attendre([&] { return conteneur.lire(lectureProvider("/menus/chez-essai")).donnee() != nullptr; });
    }
    EquipeNotifier& equipe() { return conteneur.notifier(equipe::equipeProvider); }
    ~Lieu() {
        t.monter(cree<BoiteTaillee>(0.0, 0.0));
        attendre([&] {
            return (!conteneur.existe(apiProvider) || conteneur.lire(apiProvider)->requetesEnCours() == 0) &&
                   conteneur.constructionsEnCours() == 0;
        });
        conteneur.liberer();
        poserFabriquesServices({});
    }
    bool attendre(const std::function<bool()>& condition) {
        QDeadlineTimer limite(20000);
        while (!condition() && !limite.hasExpired()) {
            t.pomper();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return condition();
    }
    void ouvrir() {
        lancer(ouvrirCommander(
            *t.parCle("page"),
            [](std::vector<LigneChoisie>, std::string) -> QCoro::Task<bool> { co_return false; },
            "Commander · table 4"));
    }
    // The dialog shows the dishes of the menu (not "Chargement de la carte…"); the event loop and the
    // virtual clock run until it does.
    bool attendreLesPlats() {
        return attendre([&] {
            t.avancer(std::chrono::milliseconds(20));
            return t.parCle("plat:p0") != nullptr;
        });
    }
    void fermer() {
        t.revenir();
        t.avancer(std::chrono::milliseconds(500));
        attendre([&] { return t.routes().empty(); });
    }
};

void PremiereImageDuDialogue(benchmark::State& state) {
    Lieu lieu(int(state.range(0)));
    QImage surface;
    // A first opening reads the menu; the timed ones find it read.
    lieu.ouvrir();
    if (!lieu.attendreLesPlats()) {
        state.SkipWithError("la carte ne se charge pas");
        return;
    }
    lieu.fermer();
    for (auto _ : state) {
        lieu.ouvrir();
        microtaches::vider();
        lieu.t.vue().produireImage(surface);
        state.PauseTiming();
        const bool plats = lieu.t.parCle("plat:p0") && lieu.t.parCle("plat:p11") &&
                           !lieu.t.parTexte("Chargement de la carte…");
        lieu.fermer();
        state.ResumeTiming();
        if (!plats) {
            state.SkipWithError("la première image ne montre pas les plats");
            break;
        }
    }
}

void FrappeDansLaRecherche(benchmark::State& state) {
    Lieu lieu(int(state.range(0)));
    QImage surface;
    lieu.ouvrir();
    if (!lieu.attendreLesPlats()) {
        state.SkipWithError("la carte ne se charge pas");
        return;
    }
    lieu.t.avancer(std::chrono::milliseconds(500));
    lieu.t.taper(lieu.t.parCle("recherche"));
    lieu.t.pomper();
    for (auto _ : state) {
        lieu.t.ecrire("1");
        microtaches::vider();
        lieu.t.vue().produireImage(surface);
        state.PauseTiming();
        // "1" keeps the dishes whose name holds it: p1, p10 … but not p2.
        const bool filtre = lieu.t.parCle("plat:p1") && !lieu.t.parCle("plat:p2");
        lieu.t.toucher(Qt::Key_Backspace);
        lieu.t.pomper();
        state.ResumeTiming();
        if (!filtre) {
            state.SkipWithError("la frappe n’a pas filtré la carte");
            break;
        }
    }
}

void GrilleApresUnChangement(benchmark::State& state) {
    Testeur t({1280, 800}, 1.25);
    const int nombre = int(state.range(0));
    std::vector<Json> tables;
    for (int i = 0; i < nombre; ++i)
        tables.push_back({{"id", "t" + std::to_string(i)},
                          {"nom_affiche", std::to_string(i + 1)},
                          {"couleur", i % 3 ? "occupee" : "libre"},
                          {"reste_a_payer", 1500 * i}});
    for (int i = 0; i < nombre; i += 3)
        tables[i].erase("reste_a_payer");
    for (int i = 1; i < nombre; i += 3)
        tables[i]["session"] = "s" + std::to_string(i);
    QImage surface;
    const auto salle = [&] { return cree<DefilementSimple>(cree<GrilleTables>(tables, [](const Json&) {})); };
    t.monter(salle());
    t.pomper();
    int tour = 0;
    for (auto _ : state) {
        tables[7]["couleur"] = ++tour % 2 ? "appel" : "occupee";
        t.vue().monter(salle());
        microtaches::vider();
        t.vue().produireImage(surface);
    }
}

} // namespace

BENCHMARK(PremiereImageDuDialogue)->Arg(120)->Arg(5000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(FrappeDansLaRecherche)->Arg(120)->Arg(5000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(GrilleApresUnChangement)->Arg(60)->Arg(1200)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
