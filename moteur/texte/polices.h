// The bundled fonts, registered once at start from a folder, and the one fixed fallback font that
// draws the glyphs they lack, so that text measures the same on every machine.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

#include <vector>

namespace moteur {

// Vertical metrics of a face, in em (multiply by the font size for pixels). They are read from the
// font's own tables (OS/2 typographic values when the font asks for them, else hhea), never from the
// platform, whose choice differs between systems.
struct MetriquesPolice {
    double montee = 0.8;       // ascent, above the baseline
    double descente = 0.2;     // descent, below the baseline
    double soulignement = 0.1; // top of the underline, below the baseline
    double epaisseurSoulignement = 0.05;
    double barre = 0.3; // top of the strike-through bar, above the baseline
    double epaisseurBarre = 0.05;
};

// One face of the registry: the font itself, its metrics and a cache of the characters it covers.
class FacePolice {
public:
    const QRawFont& brute() const { return m_brute; }
    const MetriquesPolice& metriques() const { return m_metriques; }
    bool couvre(char32_t c) const;

private:
    friend class Polices;
    void charger(const QRawFont& brute);
    QRawFont m_brute;
    MetriquesPolice m_metriques;
    mutable std::vector<unsigned char> m_couverture; // below U+3000: 0 unknown, 1 no, 2 yes
};

// A process-wide registry, used from the UI thread only.
class Polices {
public:
    // Registers every .ttf and .otf file of `dossier` (idempotent). Returns false when the folder
    // holds none that Qt accepts; text then falls back on whatever faces the system has.
    static bool enregistrer(const QString& dossier);

    // Changes whenever a registration adds a font: what was shaped before may have used another one.
    static unsigned revision();

    // The folder the build fetched the fonts into (tests, benchmarks, development runs).
    static QString dossierConstruction();

    // Family of the fallback font: "DejaVu Sans".
    static QString familleSecours();

    // The registered family for a name: "BowlbyOne" gives "Bowlby One" (names compared without
    // spaces or case); an unknown name is returned as it stands.
    static QString resoudre(const QString& famille);

    // A font of exactly this family (resolved), weight (100 to 900) and whole pixel size, with font
    // merging and hinting off: the paragraph chooses the fallback itself, glyph by glyph.
    static QFont police(const QString& famille, int graisse, int taillePixels);

    // The face of a family and weight, cached; the reference stays valid for the whole run.
    static const FacePolice& face(const QString& famille, int graisse);

    static MetriquesPolice metriques(const QString& famille, int graisse) {
        return face(famille, graisse).metriques();
    }
};

} // namespace moteur
