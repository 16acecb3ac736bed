/*
 * Keeps one process-wide registry of bundled fonts. Registering a folder hands each new font file
 * to Qt and records its family names under a key without case or spaces. Resolving a name looks
 * that key up and caches the answer, and each face is built once per resolved family and weight,
 * with metrics read from the font's own tables. A registration that accepts files clears the
 * cached names and reloads every face already built in place, so references handed out earlier now
 * see the new fonts.
 */
#include "moteur/texte/polices.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <set>

namespace moteur {

namespace {

struct Registre {
    std::set<QString> fichiers;                          // canonical paths already registered
    std::map<QString, QString> familles;                 // key (lower case, no spaces) -> family name
    QHash<QString, QString> resolues;                    // names already asked for
    std::map<std::pair<QString, int>, FacePolice> faces; // never erased: references stay valid
    // Incremented once per font file that Qt accepts.
    unsigned revision = 0;
};

Registre& registre() {
    // Built on first use and kept for the whole run.
    static Registre r;
    return r;
}

QString cle(const QString& famille) {
    // "Bowlby One" and "bowlbyone" both give "bowlbyone".
    QString c = famille.toLower();
    c.remove(QLatin1Char(' '));
    return c;
}

int16_t lireI16(const QByteArray& table, int position) {
    // A read that would pass the end of the table gives 0; an absent table is empty, so every read
    // from it gives 0.
    if (position + 2 > table.size()) return 0;
    return qFromBigEndian<qint16>(table.constData() + position);
}

uint16_t lireU16(const QByteArray& table, int position) {
    if (position + 2 > table.size()) return 0;
    return qFromBigEndian<quint16>(table.constData() + position);
}

MetriquesPolice lireMetriques(const QRawFont& face) {
    MetriquesPolice m;
    const QByteArray head = face.fontTable("head");
    const QByteArray hhea = face.fontTable("hhea");
    const QByteArray os2 = face.fontTable("OS/2");
    const QByteArray post = face.fontTable("post");
    // upm is the units per em that every table value is divided by: with 1000 units, an ascent of
    // 800 becomes 0.8 em.
    const double upm = lireU16(head, 18);
    if (upm <= 0 || hhea.size() < 10) {
        // No usable tables: the platform's own metrics, which is the best left.
        const double px = face.pixelSize() > 0 ? face.pixelSize() : 1;
        m.montee = face.ascent() / px;
        m.descente = face.descent() / px;
        return m;
    }
    m.montee = lireI16(hhea, 4) / upm;
    // The table counts the descent downward as negative, so its sign is flipped to give a positive
    // distance below the baseline.
    m.descente = -lireI16(hhea, 6) / upm;
    // OS/2 values are read only when the table is long enough for every offset used below.
    // Otherwise the hhea values and the default bar stay.
    if (os2.size() >= 78) {
        const bool typo = lireU16(os2, 62) & (1 << 7); // USE_TYPO_METRICS
        if (typo) {
            m.montee = lireI16(os2, 68) / upm;
            m.descente = -lireI16(os2, 70) / upm;
        }
        // A zero or negative thickness keeps the MetriquesPolice defaults for the strike-through.
        if (lireI16(os2, 26) > 0) {
            m.epaisseurBarre = lireI16(os2, 26) / upm;
            m.barre = lireI16(os2, 28) / upm;
        }
    }
    // Underline values are likewise taken only when the thickness is positive. The position is
    // negated so that it measures below the baseline.
    if (post.size() >= 12 && lireI16(post, 10) > 0) {
        m.soulignement = -lireI16(post, 8) / upm;
        m.epaisseurSoulignement = lireI16(post, 10) / upm;
    }
    return m;
}

} // namespace

bool Polices::enregistrer(const QString& dossier) {
    Registre& r = registre();
    const QFileInfoList fichiers = QDir(dossier).entryInfoList(
        {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    // Set for files accepted now or earlier, so a second call on the same folder also returns
    // true.
    bool une = false;
    for (const QFileInfo& fichier : fichiers) {
        const QString chemin = fichier.canonicalFilePath();
        // Canonical paths keep a file reached through another path or link from being added twice.
        if (r.fichiers.count(chemin)) {
            une = true;
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(chemin);
        if (id < 0) continue;
        r.fichiers.insert(chemin);
        une = true;
        // Counted per accepted file, not per call.
        ++r.revision;
        for (const QString& famille : QFontDatabase::applicationFontFamilies(id)) {
            // A face may also carry a name of its own ("Figtree SemiBold"): the first family wins.
            r.familles.emplace(cle(famille), famille);
        }
    }
    if (une) {
        // A cached resolution may have returned a name as it stood that now maps to a registered
        // family.
        r.resolues.clear();
        // Faces looked up before this registration may have resolved to another font.
        for (auto& [cleFace, face] : r.faces)
            face.charger(QRawFont::fromFont(police(cleFace.first, cleFace.second, 64)));
    }
    return une;
}

unsigned Polices::revision() {
    return registre().revision;
}

QString Polices::dossierConstruction() {
    return QStringLiteral(MOTEUR_POLICES_CONSTRUCTION);
}

QString Polices::familleSecours() {
    return QStringLiteral("DejaVu Sans");
}

QString Polices::resoudre(const QString& famille) {
    Registre& r = registre();
    const auto deja = r.resolues.constFind(famille);
    if (deja != r.resolues.constEnd()) return *deja;
    const auto it = r.familles.find(cle(famille));
    // An unknown name resolves to itself. That answer is cached too, until the next registration
    // clears it.
    const QString resolue = it == r.familles.end() ? famille : it->second;
    r.resolues.insert(famille, resolue);
    return resolue;
}

QFont Polices::police(const QString& famille, int graisse, int taillePixels) {
    QFont f;
    f.setFamilies({resoudre(famille)});
    // The size is at least 1 pixel and the weight is kept within 1 to 1000.
    f.setPixelSize(std::max(1, taillePixels));
    f.setWeight(QFont::Weight(std::clamp(graisse, 1, 1000)));
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const FacePolice& Polices::face(const QString& famille, int graisse) {
    auto& faces = registre().faces;
    // Keyed by the resolved family, so "BowlbyOne" and "Bowlby One" share one face.
    const auto cleFace = std::make_pair(resoudre(famille), graisse);
    auto it = faces.find(cleFace);
    if (it == faces.end()) {
        it = faces.emplace(cleFace, FacePolice{}).first;
        // Loaded at 64 pixels; the metrics are in em, so this size does not change them.
        it->second.charger(QRawFont::fromFont(police(famille, graisse, 64)));
    }
    return it->second;
}

void FacePolice::charger(const QRawFont& brute) {
    m_brute = brute;
    m_metriques = lireMetriques(brute);
    // Every reload empties the coverage cache, since the font behind it may have changed.
    m_couverture.assign(0x3000, 0);
}

bool FacePolice::couvre(char32_t c) const {
    if (c < m_couverture.size()) {
        // Each character below U+3000 is asked of the font once, and later calls read the stored
        // answer. Characters from U+3000 up are asked on every call.
        unsigned char& connu = m_couverture[c];
        if (connu == 0) connu = m_brute.supportsCharacter(uint(c)) ? 2 : 1;
        return connu == 2;
    }
    return m_brute.supportsCharacter(uint(c));
}

} // namespace moteur
