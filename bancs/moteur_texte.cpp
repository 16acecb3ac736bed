// Text layout cost: 1 000 paragraphs of French text laid out, laid out again, measured and painted.
#include "moteur/texte/paragraphe.h"
#include "moteur/texte/polices.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

using namespace moteur;

namespace {

// Six phrases of very different lengths, used in turn by index modulo 6.
const QString phrases[] = {
    QString::fromUtf8("Poulet braisé, alloco et sauce arachide"),
    QString::fromUtf8(
        "Le serveur apporte l’addition de la table 12 : deux cafés, un croissant au beurre et une "
        "bouteille d’eau minérale, soit 4\u202F500 F à régler en espèces ou par mobile money."),
    QString::fromUtf8("Total à payer : 12\u202F750 F"),
    QString::fromUtf8(
        "Commande envoyée en cuisine il y a 7 min — table Terrasse 3, quatre couverts, sans piment "
        "pour l’enfant, la sauce à part."),
    QString::fromUtf8("Encaisser"),
    QString::fromUtf8(
        "Ardoise de M. Houngbédji : 25\u202F000 F dus depuis le 3 décembre 2024, dernier versement "
        "de 5\u202F000 F en espèces."),
};

// hauteur is a ratio of line height to font size: style(16, 24, …) gives 24 / 16 = 1.5.
StyleTexte style(double taille, double hauteurLigne, int graisse) {
    StyleTexte s;
    s.famille = QString("Figtree");
    s.taille = taille;
    s.hauteur = hauteurLigne / taille;
    s.interligneEgal = true;
    s.graisse = graisse;
    s.couleur = QColor(0x10, 0x20, 0x4F);
    return s;
}

// Since 3 divides 6, each phrase always comes with the same style (phrase 0 with style 0, phrase 1
// with style 1, …). Indexes divisible by 5 (0, 5, 10, …, so 200 of 1 000) are capped at two lines
// with an ellipsis; as 5 and 6 share no factor, every phrase gets the cap somewhere.
std::vector<Paragraphe> paragraphes(int n) {
    std::vector<Paragraphe> v;
    v.reserve(n);
    const StyleTexte styles[] = {style(16, 24, 400), style(14, 20, 800), style(18, 28, 600)};
    for (int i = 0; i < n; ++i) {
        OptionsParagraphe o;
        if (i % 5 == 0) {
            o.lignesMax = 2;
            o.debordement = Debordement::ellipse;
        }
        v.emplace_back(SpanTexte(phrases[i % 6], styles[i % 3]), o);
    }
    return v;
}

// Building the 1 000 paragraphs is inside the timing here, unlike the benchmarks below.
void construireEtMettreEnPage(benchmark::State& etat) {
    for (auto _ : etat) {
        std::vector<Paragraphe> v = paragraphes(1000);
        for (Paragraphe& p : v)
            p.mettreEnPage(320);
        benchmark::DoNotOptimize(v.back().hauteur());
    }
}
BENCHMARK(construireEtMettreEnPage)->Unit(benchmark::kMillisecond);

// Laid out once before the loop, then laid out again at the same width in each iteration.
void memeLargeur(benchmark::State& etat) {
    std::vector<Paragraphe> v = paragraphes(1000);
    for (Paragraphe& p : v)
        p.mettreEnPage(320);
    for (auto _ : etat) {
        for (Paragraphe& p : v)
            p.mettreEnPage(320);
        benchmark::DoNotOptimize(v.back().hauteur());
    }
}
BENCHMARK(memeLargeur)->Unit(benchmark::kMicrosecond);

void autreLargeur(benchmark::State& etat) {
    std::vector<Paragraphe> v = paragraphes(1000);
    double largeur = 320;
    for (auto _ : etat) {
        // Starting from 320, the first iteration uses 280, so the width changes in every
        // iteration.
        largeur = largeur == 320 ? 280 : 320;
        for (Paragraphe& p : v)
            p.mettreEnPage(largeur);
        benchmark::DoNotOptimize(v.back().hauteur());
    }
}
BENCHMARK(autreLargeur)->Unit(benchmark::kMillisecond);

void largeursIntrinseques(benchmark::State& etat) {
    for (auto _ : etat) {
        // Construction is left out of the timing, yet each iteration measures paragraphs that have
        // never been laid out or measured.
        etat.PauseTiming();
        std::vector<Paragraphe> v = paragraphes(1000);
        etat.ResumeTiming();
        double somme = 0;
        for (Paragraphe& p : v)
            somme += p.largeurIntrinsequeMin() + p.largeurIntrinsequeMax();
        benchmark::DoNotOptimize(somme);
    }
}
BENCHMARK(largeursIntrinseques)->Unit(benchmark::kMillisecond);

void peindre(benchmark::State& etat) {
    std::vector<Paragraphe> v = paragraphes(1000);
    for (Paragraphe& p : v)
        p.mettreEnPage(320);
    // 540 × 1 200 pixels at ratio 1.5, that is 360 × 800 logical.
    QImage image(int(360 * 1.5), int(800 * 1.5), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.5);
    for (auto _ : etat) {
        // Clearing is inside the timing.
        image.fill(Qt::white);
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < v.size(); ++i)
            v[i].peindre(peintre, QPointF(20, double(i % 10) * 80));
    }
}
BENCHMARK(peindre)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is already chosen; a failed font registration ends with 1 before
    // any benchmark runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!Polices::enregistrer(Polices::dossierConstruction())) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
