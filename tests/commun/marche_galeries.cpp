// The random walks over the galleries' screens: at each point a gallery draws (at its first point only
// in the default run, every point under `make marche`), a short walk of the
// steps any screen takes (taps, text typed and erased, focus, resizes across the breakpoints at r = 1
// and 1.5, scrolls, the back action, time), each checked frame compared with the frame the same view
// makes once it has dropped its caches. A difference is shrunk by running the gallery again to that
// point for each replay.
#include "marche_galeries.h"

#include "parcours.h"

#include "moteur/essai/marche.h"
#include "moteur/essai/testeur.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace essai {

namespace {

class TerrainPoint : public moteur::TerrainMarche {
public:
    explicit TerrainPoint(PointGalerie& p) : m_p(p) {}
    moteur::Testeur& testeur() override { return m_p.t; }
    std::vector<moteur::GenrePas> genres() override { return moteur::pasDEcran(m_p.t); }
    // What a step sent to a venue answers within a few turns of the event loop.
    void laisser() override {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_p.t.pomper();
        }
    }

private:
    PointGalerie& m_p;
};

// Steps at each point under `make marche` (a gallery of n points walks n times as many); in the
// default run, a short walk from each gallery's first point.
constexpr int pasParPoint = 12;
constexpr int pasCourts = 8;

bool marcheLongue() {
    return qEnvironmentVariableIsSet("BRASTO_MARCHE_PAS");
}

// Galleries whose short walk still finds a difference not mended yet: left out of the default run
// (`make marche` walks them), each with what differs.
const std::map<std::string, const char*>& ecartsConnus() {
    static const std::map<std::string, const char*> ecarts{};
    return ecarts;
}

void marcherAuPoint(PointGalerie& p) {
    if (!marcheLongue())
        if (const auto e = ecartsConnus().find(p.galerie); e != ecartsConnus().end())
            GTEST_SKIP() << "écart connu, à réparer : " << e->second;
    const auto [graine, pas] = moteur::parametresMarche(39, marcheLongue() ? pasParPoint : pasCourts);
    const uint64_t g = graine ^ std::hash<std::string>{}(p.galerie + "/" + p.nom);
    const std::string galerie = p.galerie;
    const int rang = p.rang;
    bool premier = true;
    // The first walk starts from the point in hand; each replay runs the gallery again up to it.
    const moteur::FabriqueTerrain fabrique = [&](const std::function<void(moteur::TerrainMarche&)>& f) {
        if (std::exchange(premier, false)) {
            TerrainPoint terrain(p);
            f(terrain);
            return;
        }
        parcourir(galerie, Propriete{"rejeu", [rang](const PointGalerie& q) { return q.rang == rang; },
                                     [&](PointGalerie& q) {
                                         TerrainPoint terrain(q);
                                         f(terrain);
                                     }});
    };
    // Beside the galleries' pictures, in the build tree.
    const QString dossier = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../galerie");
    QDir().mkpath(dossier);
    const moteur::IssueMarche m =
        moteur::marcher(fabrique, g, pas, dossier + "/marche-" + QString::fromStdString(galerie + "-" + p.nom), 12);
    EXPECT_FALSE(m.ecart) << galerie << ", point " << p.nom << " : " << m.rapport;
}

} // namespace

void inscrireMarcheGaleries() {
    std::function<bool(const PointGalerie&)> retenir;
    if (!marcheLongue()) retenir = [](const PointGalerie& q) { return q.rang == 0; };
    ajouterPropriete(Propriete{"MarcheImages", std::move(retenir), marcherAuPoint});
}

} // namespace essai
