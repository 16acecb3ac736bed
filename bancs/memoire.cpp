// Resident memory of the application as the venue's data grows, beside a bare Qt window. The venue
// runs in a process of its own (the fake server's program), seeded either as the demo venue or grown
// to 5 000 dishes, 1 200 tables and 10 000 customers. A second process of this program is the device:
// the whole application at 1280 × 800, r = 1, which reads /proc/self/status at its pairing screen,
// on the waiter's order dialog (paired as a phone, Koffi signed in, a table opened) and after going
// through every section of the owner space. One iteration starts a venue and a device; the counters
// give the resident memory (VmRSS) at each step, its peak (VmHWM) and, for the bare window
// (the cold-start benchmark's reference program, painted once), its resident memory:
//   banc_memoire --benchmark_repetitions=3
#include "appli.h"
#include "etat/patron.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "patron/espace_patron.h"
#include "patron/rubriques.h"
#include "serveur/serveur_factice.h"

#include "moteur/essai/testeur.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "moteur/routeur/routeur.h"
#include "moteur/texte/polices.h"
#include "tuiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

using namespace moteur;

namespace {

// VmRSS, VmHWM and RssAnon of this process, in kB, as /proc/self/status gives them.
std::map<std::string, long> statutMemoire() {
    std::map<std::string, long> valeurs;
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly)) return valeurs;
    for (const QByteArray& ligne : statut.readAll().split('\n'))
        for (const char* nom : {"VmRSS", "VmHWM", "RssAnon"})
            if (ligne.startsWith(QByteArray(nom) + ':'))
                valeurs[nom] = ligne.mid(int(std::strlen(nom)) + 1).trimmed().split(' ').front().toLong();
    return valeurs;
}

// The grown venue: 5 000 dishes in ten categories, 1 200 more tables in a zone of their own, and
// 10 000 customers with one purchase each, on top of the demo venue.
void grandir(Json& lieu) {
    Json& categories = lieu["carte"]["categories"];
    for (int c = 0; c < 10; ++c) {
        Json plats = Json::array();
        for (int i = 0; i < 500; ++i) {
            const int n = c * 500 + i;
            plats.push_back({{"id", "pg-" + std::to_string(n)},
                             {"nom", "Plat " + std::to_string(n) + " du jour"},
                             {"prix", 500 + 100 * (i % 20)},
                             {"epuise", false}});
        }
        categories.push_back({{"id", "cg-" + std::to_string(c)},
                              {"nom", "Carte " + std::to_string(c)},
                              {"poste", "cuisine"},
                              {"plats", std::move(plats)}});
    }
    Json tables = Json::array();
    for (int i = 0; i < 1200; ++i)
        tables.push_back({{"id", "tg-" + std::to_string(i)},
                          {"nom_affiche", "G" + std::to_string(i + 1)},
                          {"places", 4},
                          {"forme", "carree"},
                          {"plan_x", 20 + 200 * (i % 20)},
                          {"plan_y", 20 + 200 * (i / 20)}});
    lieu["salle"]["zones"].push_back(
        {{"id", "z-grande"}, {"nom", "Grande salle"}, {"couleur", "#7A3FD1"}, {"tables", std::move(tables)}});
    Json& achats = lieu["achats_clients"];
    for (int i = 0; i < 10000; ++i) {
        char telephone[32];
        std::snprintf(telephone, sizeof telephone, "+22996%06d", i);
        achats.push_back({{"telephone", telephone},
                          {"nom", "Client " + std::to_string(i)},
                          {"le", "2026-12-01T12:00:00Z"},
                          {"libelle", "Sur place"},
                          {"montant", 1000 + i},
                          {"plats", Json::array()}});
    }
}

// Child "semer <folder> <grown>": the venue's state file, seeded (and grown), with the demo's
// pairing code of a phone.
int semer(const QString& dossier, bool grand) {
    essai::ServeurFactice serveur;
    serveur.semerEquipe();
    serveur.ajouterCodeLiaison("654321", "telephone");
    if (grand) grandir(serveur.lieu().etat());
    return serveur.conserverDans(dossier + "/lieu.json") ? 0 : 1;
}

void patienterMemoire(int ms) {
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

// Child "appareil <url> <authority>": the device's walk, one line "rss <step> <VmRSS> <RssAnon>"
// per step and "pic <VmHWM>" at the end, in kB.
int parcourir(const std::string& url, const QString& autorite) {
    Polices::enregistrer(Polices::dossierConstruction());
    const QList<QSslCertificate> racines = QSslCertificate::fromPath(autorite);
    QTemporaryDir dossier;
    std::shared_ptr<Coffre> coffre = std::make_shared<CoffreSysteme>(std::make_unique<StockageMemoire>());
    auto base = std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
    poserFabriquesServices(
        {.coffre = [&] { return coffre; },
         .api = [&] { return std::make_shared<Api>(url, nullptr, racines); },
         .base = [&] { return base; },
         .apiPatron = [&](QNetworkAccessManager* client) { return std::make_shared<Api>(url, client, racines); }});
    OrdonnanceurMicrotaches ordonnanceur;
    auto conteneur = std::make_unique<Conteneur>(ordonnanceur);
    Testeur t({1280, 800}, 1.0);
    t.monter(cree<PorteeEtat>(*conteneur, cree<Brasto>()));

    const auto attendre = [&](const std::function<bool()>& condition, int tours = 3000) {
        for (int i = 0; i < tours && !condition(); ++i) {
            patienterMemoire(5);
            t.avancer(std::chrono::milliseconds(20));
        }
        return condition();
    };
    // Until the network is quiet and a few frames more.
    const auto poser = [&] {
        for (int i = 0; i < 50; ++i) {
            patienterMemoire(5);
            t.avancer(std::chrono::milliseconds(20));
        }
    };
    const auto lieu = [&] { return conteneur->lire(routeurProvider)->emplacement(); };
    const auto dire = [](const std::string& etape) {
        const auto m = statutMemoire();
        std::printf("rss %s %ld %ld\n", etape.c_str(), m.at("VmRSS"), m.at("RssAnon"));
        std::fflush(stdout);
    };
    const auto echec = [&](const char* ou) {
        std::fprintf(stderr, "parcours arrêté %s (écran %s)\n", ou, lieu().c_str());
        return 2;
    };

    if (!attendre([&] { return lieu() == "/lier" && t.parCle("code"); })) return echec("à la liaison");
    poser();
    dire("appairage");

    t.entrerTexte(t.parCle("code"), "654321");
    t.taper(t.parCle("lier"));
    if (!attendre([&] { return t.parCle("m-koffi") != nullptr; })) return echec("à la liste de l’équipe");
    t.taper(t.parCle("m-koffi"));
    if (!attendre([&] { return t.parCle("pave") != nullptr; })) return echec("au pavé");
    for (char c : std::string("2345"))
        t.taper(t.parCle(std::string(1, c)));
    if (!attendre([&] { return t.parCle("table:t-2") != nullptr; })) return echec("à la salle");
    t.taper(t.parCle("table:t-2"));
    if (!attendre([&] { return t.parCle("commander") != nullptr; })) return echec("au détail de la table");
    t.taper(t.parCle("commander"));
    if (!attendre([&] { return t.parCle("plat:p-poulet") != nullptr; })) return echec("au dialogue de commande");
    poser();
    dire("commande");
    t.revenir();
    poser();

    conteneur->lancer(conteneur->notifier(patronProvider).ouvrir());
    if (!attendre([&] { return t.parCle("me-connecter") != nullptr; })) return echec("à la connexion du patron");
    t.entrerTexte(t.parCle("telephone"), "+22997000000");
    t.entrerTexte(t.parCle("mot-de-passe"), "chez-essai");
    t.taper(t.parCle("me-connecter"));
    if (!attendre([&] { return t.parType<EspacePatron>() != nullptr; })) return echec("à l’espace patron");
    poser();
    int vues = 0;
    for (const Rubrique& r : rubriquesVisibles("patron", true, false))
        if (const Noeud* lien = t.parCle("laterale:" + r.chemin)) {
            t.taper(lien);
            poser();
            dire("rubrique" + r.chemin);
            ++vues;
        }
    std::printf("rubriques %d\n", vues);
    dire("patron");
    std::printf("pic %ld\n", statutMemoire().at("VmHWM"));
    std::fflush(stdout);
    // The process ends here: what is measured is done, and nothing needs releasing for it.
    std::_Exit(0);
}

// The lines a child program wrote on its output until it ended.
QByteArray sortieDe(const QString& programme, const QStringList& arguments, int limiteMs = 120000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programme, arguments);
    p.waitForFinished(limiteMs);
    return p.readAllStandardOutput();
}

// The value after `cle` on its line of `sortie`, field `champ` (1: the first after the key).
std::optional<double> champ(const QByteArray& sortie, const QByteArray& cle, int rang = 1) {
    for (const QByteArray& ligne : sortie.split('\n'))
        if (ligne.startsWith(cle + ' ')) {
            const QList<QByteArray> mots = ligne.split(' ');
            if (mots.size() > rang + cle.count(' ')) return mots[rang + cle.count(' ')].toDouble();
        }
    return std::nullopt;
}

void MemoireDuParcours(benchmark::State& state) {
    const QString moi = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QTemporaryDir dossier;
        sortieDe(moi, {"semer", dossier.path(), state.range(0) ? "grand" : "demo"}, 60000);
        if (!QFile::exists(dossier.filePath("lieu.json"))) {
            state.SkipWithError("le lieu n’est pas semé");
            break;
        }
        QProcess lieu;
        lieu.setProgram(QStringLiteral(BANC_SERVEUR));
        lieu.setArguments({"--dossier", dossier.path()});
        lieu.start();
        QByteArray annonce;
        while (!annonce.contains("Équipe") && lieu.waitForReadyRead(30000))
            annonce += lieu.readAllStandardOutput();
        QByteArray url;
        for (const QByteArray& ligne : annonce.split('\n'))
            if (ligne.startsWith("Serveur ")) url = ligne.mid(ligne.indexOf(": ") + 2).trimmed();
        const QByteArray sortie =
            sortieDe(moi, {"appareil", QString::fromUtf8(url), dossier.filePath("autorite.pem")}, 300000);
        const QByteArray nue = sortieDe(QStringLiteral(BANC_NU), {"memoire"});
        lieu.kill();
        lieu.waitForFinished(5000);
        const auto appairage = champ(sortie, "rss appairage"), commande = champ(sortie, "rss commande"),
                   patron = champ(sortie, "rss patron"), pic = champ(sortie, "pic"), fenetre = champ(nue, "rss");
        if (!appairage || !commande || !patron || !pic || !fenetre) {
            state.SkipWithError("un pas du parcours n’a pas abouti");
            break;
        }
        state.counters["appairage_Mo"] = *appairage / 1024;
        state.counters["commande_Mo"] = *commande / 1024;
        state.counters["patron_Mo"] = *patron / 1024;
        state.counters["anon_patron_Mo"] = *champ(sortie, "rss patron", 2) / 1024;
        state.counters["pic_Mo"] = *pic / 1024;
        state.counters["fenetre_nue_Mo"] = *fenetre / 1024;
        state.counters["rubriques"] = champ(sortie, "rubriques").value_or(0);
        state.SetIterationTime(1);
    }
}

} // namespace

// 0: the demo venue; 1: grown.
BENCHMARK(MemoireDuParcours)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "semer") == 0) {
        QCoreApplication app(argc, argv);
        return semer(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "grand") == 0);
    }
    if (argc >= 4 && std::strcmp(argv[1], "appareil") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return parcourir(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    return bancs::lancer(argc, argv);
}
