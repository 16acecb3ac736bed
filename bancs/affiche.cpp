// The dish-of-the-day poster rendered to its 1080 × 1920 PNG, as "Partager" does it: the engine
// lays out and paints the poster at 3 device pixels per logical one, then the picture is encoded.
// With a 1200 × 900 photo (decoded once, as the sheet holds it) and without one.
#include "patron/offres/affiche_plat.h"
#include "tuiles.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

affiche::ChampsAffiche poster(bool avecPhoto) {
    const Json etablissement{{"nom", "Maquis Chez Tantie"},
                             {"nom_court", "chez-tantie"},
                             {"palette", {{"principale", "#0B6E4F"}, {"accent", "#FFD23F"}}}};
    const Json plat{{"nom", "Poulet braisé"}, {"description", "Avec alloco, piment frais et oignons"}, {"prix", 3500}};
    affiche::ChampsAffiche champs = affiche::afficheDe(etablissement, plat);
    if (avecPhoto) {
        QImage photo(1200, 900, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient degrade(0, 0, 1200, 900);
        degrade.setColorAt(0, QColor(200, 120, 40));
        degrade.setColorAt(1, QColor(30, 80, 160));
        p.fillRect(photo.rect(), degrade);
        p.end();
        champs.photo = photo;
    }
    return champs;
}

void RendreAffichePng(benchmark::State& etat) {
    const affiche::ChampsAffiche champs = poster(etat.range(0) != 0);
    qint64 octets = 0;
    for (auto _ : etat) {
        const QByteArray png = affiche::png(champs);
        octets = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    etat.counters["octets_png"] = static_cast<double>(octets);
}

} // namespace

BENCHMARK(RendreAffichePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
