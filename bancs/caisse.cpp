// Two moments of the cashier's work on a paired register (1280 × 800, r = 1.25), the fake venue
// server on 127.0.0.1 and the cashier signed in: the payment dialog opened on a bill of 40 lines
// until its first frame, and one keystroke in a count field of the blind closing until the
// painted frame.
#include "ecrans/caisse/cloture.h"
#include "ecrans/caisse/encaisser.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/coffre_systeme.h"
#include "serveur/serveur_factice.h"
#include "ui/dialogue.h"

#include "moteur/elements/vide.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/lancer.h"
#include "moteur/execution/microtaches.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "tuiles.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace moteur;
using namespace std::chrono_literals;

namespace {

// A stateful blank screen that only supplies a Contexte under the navigator: Poste::ecran finds it
// by type, and the dialogs open from it.
class Ecran : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};
class EtatEcran : public StateDe<Ecran> {
public:
    PtrElement construire(Contexte&) override { return cree<moteur::Vide>(); }
};
std::unique_ptr<State> Ecran::creerEtat() const {
    return std::make_unique<EtatEcran>();
}

// Runs the event loop until `condition` holds (a few real milliseconds at a time), pumping frames.
bool attendre(Testeur& t, const std::function<bool()>& condition) {
    // Up to 5000 rounds of a 1-ms nested loop, each followed by a frame pump. The caller gets the
    // condition's final value, so a timeout returns false.
    for (int i = 0; i < 5000 && !condition(); ++i) {
        QEventLoop boucle;
        QTimer::singleShot(1, &boucle, &QEventLoop::quit);
        boucle.exec();
        t.pomper();
    }
    return condition();
}

// A paired register with its cashier signed in and her register open, a blank screen mounted.
struct Poste {
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    CleAppareil cle = CleAppareil::creer();
    // Backed by in-memory storage, shared with the service factories below.
    std::shared_ptr<CoffreSysteme> coffre = std::make_shared<CoffreSysteme>(std::make_unique<StockageMemoire>());
    std::shared_ptr<BaseLocale> base;
    Testeur t{{1280, 800}, 1.25};
    OrdonnanceurMicrotaches ordonnanceur;
    std::unique_ptr<Conteneur> c;
    bool pret = false;

    Poste() {
        serveur.ajouterMembre({{"id", "m-ines"}, {"nom_affiche", "Inès"}, {"role", "caissier"}}, "5173");
        serveur.lieu().etat()["caisses"].push_back({{"id", "caisse-1"},
                                                    {"type", "caisse"},
                                                    {"membre", "m-ines"},
                                                    {"statut", "ouverte"},
                                                    {"ouverte_le", "2026-12-14T08:00:00Z"},
                                                    {"fond_declare", 10000},
                                                    {"depenses", 0}});
        // The device is registered with its public key. Its token and private key are then written
        // to the vault before anything is mounted.
        const std::string jeton = serveur.ajouterAppareil("app-1", "caisse", cle.publiqueSpki());
        base = std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        // The factories capture this, so every service built reads this register's vault, base and
        // an API pointed at the fake server. The destructor clears them.
        poserFabriquesServices({.coffre = [this] { return coffre; },
                                .api = [this] { return std::make_shared<Api>(serveur.url(), nullptr, serveur.racines()); },
                                .base = [this] { return base; }});
        bool ecrit = false;
        auto ecrire = [](CoffreSysteme* coffre, std::string jeton, std::string cle, bool* fini) -> QCoro::Task<> {
            co_await coffre->ecrire("jeton_appareil", jeton);
            co_await coffre->ecrire("cle_privee", cle);
            *fini = true;
        };
        // lancer starts the coroutine, and attendre pumps frames until it sets ecrit.
        lancer(ecrire(coffre.get(), jeton, cle.enHex(), &ecrit));
        attendre(t, [&] { return ecrit; });
        c = std::make_unique<Conteneur>(ordonnanceur);
        t.monter(cree<PorteeEtat>(*c, cree<Navigateur>(cree<Ecran>())));
        // The provider is read once, then polled until pretDe gives a non-null value. Any failed
        // wait returns early with pret still false.
        c->lire(appliProvider);
        if (!attendre(t, [&] { return pretDe(c->lire(appliProvider)) != nullptr; })) return;
        EquipeNotifier& equipe = c->notifier(equipe::equipeProvider);
        // The team members must be loaded before one can be signed in.
        if (!attendre(t, [&] { return !equipe.etat().membres.empty(); })) return;
        bool connecte = false;
        auto connecter = [](EquipeNotifier* e, Membre m, bool* fini) -> QCoro::Task<> {
            co_await e->connecter(m, "5173");
            *fini = true;
        };
        // Signs in the first member with the PIN given to the fake server when she was added.
        lancer(connecter(&equipe, equipe.etat().membres.front(), &connecte));
        pret = attendre(t, [&] { return connecte && equipe.etat().membre.has_value(); });
    }
    // Teardown runs in this order: a blank tree is mounted, then the container is freed and
    // dropped, and the service factories are cleared so a later register starts over.
    ~Poste() {
        t.monter(cree<moteur::Vide>());
        c->liberer();
        c.reset();
        poserFabriquesServices({});
    }
    Contexte& ecran() { return *t.parType<Ecran>(); }
};

Cible quaranteLignes() {
    Cible cible{.session = "s-40", .libelle = "Table 12"};
    const char* plats[] = {"Poulet braisé", "Bière 65 cl", "Poisson braisé", "Sodabi", "Amiwo au poulet"};
    for (int i = 0; i < 40; ++i) {
        const int64_t montant = 500 + 250 * (i % 7);
        cible.lignes.push_back({{"id", "l-" + std::to_string(i)},
                                {"nom_plat", plats[i % 5]},
                                {"quantite", 1 + i % 3},
                                {"montant", montant},
                                {"remise", i % 9 == 0 ? 100 : 0},
                                {"payee", i % 11 == 0},
                                {"statut", i % 13 == 0 ? "annulee" : "servie"}});
        cible.resteAPayer += montant;
    }
    return cible;
}

void EncaisserQuaranteLignes(benchmark::State& state) {
    Poste p;
    if (!p.pret) {
        state.SkipWithError("le poste n’est pas prêt");
        return;
    }
    const Cible cible = quaranteLignes();
    QImage surface;
    for (auto _ : state) {
        // Timed: opening the dialog, draining microtasks and producing one image. The check and
        // the closing afterwards are untimed.
        lancer([](Contexte& ctx, Cible cible) -> QCoro::Task<> {
            co_await ouvrirEncaisser(ctx, "caisse-1", std::move(cible));
        }(p.ecran(), cible));
        microtaches::vider();
        p.t.vue().produireImage(surface);
        state.PauseTiming();
        // The title label proves the dialog reached the frame.
        if (!p.t.parTexte("Encaisser · Table 12")) state.SkipWithError("le dialogue n’est pas peint");
        // Closing, a one-second clock step and a pump make each round open the dialog anew.
        p.t.revenir();
        p.t.avancer(1s);
        p.t.pomper();
        state.ResumeTiming();
    }
}

void ToucheComptage(benchmark::State& state) {
    Poste p;
    if (!p.pret) {
        state.SkipWithError("le poste n’est pas prêt");
        return;
    }
    // The closing screen is opened once, outside the timed loop.
    lancer([](Contexte& ctx) -> QCoro::Task<> { co_await ouvrirCloture(ctx, "caisse-1", std::nullopt); }(p.ecran()));
    p.t.avancer(1s);
    p.t.pomper();
    Noeud* champ = nullptr;
    // The first of these count-field keys that is present is used.
    for (const char* cle : {"nombre-b10000", "nombre-b5000", "nombre-b2000", "nombre-b1000", "nombre-b500", "nombre-p500"})
        if ((champ = p.t.parCle(Cle(cle)))) break;
    if (!champ) {
        state.SkipWithError("aucun champ de comptage");
        return;
    }
    // The field is tapped once before the loop so keystrokes go to it.
    p.t.taper(champ);
    p.t.pomper();
    QImage surface;
    for (auto _ : state) {
        // Timed: the keystroke, draining microtasks and one image. The untimed Backspace restores
        // the field, so every round types into the same value.
        p.t.ecrire("1");
        microtaches::vider();
        p.t.vue().produireImage(surface);
        state.PauseTiming();
        p.t.toucher(Qt::Key_Backspace);
        p.t.pomper();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(EncaisserQuaranteLignes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ToucheComptage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
