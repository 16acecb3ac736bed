/*
 * Resolves text runs into their styles, faces and line boxes, and turns resolved runs into Qt
 * character formats, switching character by character to the fallback face where the run's face
 * lacks a glyph that the fallback has. resoudreRun keeps an eight-slot memo keyed on the style and
 * the fonts' revision, and formatPour caches whole formats keyed on family, weight, size, spacing,
 * colour and the fallback flag. A caller first asks sansFormats whether a single run makes formats
 * unneeded, and otherwise takes the ranges from formatsPour. Both caches are plain statics.
 */
#include "moteur/texte/formats_texte.h"

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace moteur {

namespace {

// The fallback format takes the fallback family at weight 400 but keeps the run's size, spacing
// and colour.
QTextCharFormat creerFormat(const StyleResolu& s, bool secours) {
    QFont police = secours ? Polices::police(Polices::familleSecours(), 400, s.taille)
                           : Polices::police(s.famille, s.graisse, s.taille);
    // Spacing is only set when nonzero, so the font's default letter spacing is left untouched
    // otherwise.
    if (s.espacement != 0) police.setLetterSpacing(QFont::AbsoluteSpacing, s.espacement);
    QTextCharFormat f;
    f.setFont(police, QTextCharFormat::FontPropertiesAll);
    f.setForeground(s.couleur);
    return f;
}

// Formats are shared by every paragraph of the same font, size, spacing and colour (UI thread only).
QTextCharFormat formatPour(const StyleResolu& s, bool secours) {
    using Cle = std::tuple<QString, int, int, double, QRgb, bool>;
    static std::map<Cle, QTextCharFormat> cache;
    // The colour enters the key through rgba(), so two colours that differ only in alpha get
    // separate formats.
    const Cle cle{s.famille, s.graisse, s.taille, s.espacement, s.couleur.rgba(), secours};
    const auto it = cache.find(cle);
    if (it != cache.end()) return it->second;
    // Past 1024 entries the whole cache is dropped rather than one entry, which bounds its size;
    // the format being added then becomes the first entry.
    if (cache.size() > 1024) cache.clear();
    return cache.emplace(cle, creerFormat(s, secours)).first->second;
}

} // namespace

RunResolu resoudreRun(int debut, int fin, const StyleTexte& style) {
    // A screen's texts use a handful of styles: the last ones resolved are kept (UI thread only),
    // until a font registration changes what they resolve to.
    struct Resolu {
        StyleTexte style;
        unsigned revision = 0;
        RunResolu run;
    };
    // The eight slots are filled in turn by prochain: the ninth distinct style overwrites the
    // first one resolved.
    static std::array<std::optional<Resolu>, 8> derniers;
    static size_t prochain = 0;
    const unsigned revision = Polices::revision();
    for (const std::optional<Resolu>& d : derniers) {
        // Entries from an earlier font revision never match; a hit copies the stored run and
        // rewrites only its offsets, so one style used at many offsets is resolved once.
        if (d && d->revision == revision && d->style == style) {
            RunResolu r = d->run;
            r.debut = debut;
            r.fin = fin;
            return r;
        }
    }
    RunResolu r;
    r.debut = debut;
    r.fin = fin;
    r.style = resoudre(style);
    r.face = &Polices::face(r.style.famille, r.style.graisse);
    r.boite =
        boiteLigne(r.style.famille, r.style.graisse, r.style.taille, r.style.hauteur, r.style.interligneEgal);
    derniers[prochain] = Resolu{style, revision, r};
    prochain = (prochain + 1) % derniers.size();
    return r;
}

namespace {

// Whether the character follows the one before it whatever the face (marks, joiners, selectors).
bool suitLePrecedent(char32_t c) {
    // The joiner, the variation selectors and the line and paragraph separators keep whichever
    // face the previous character used, so they never start a range of their own.
    const auto categorie = QChar::category(c);
    return categorie == QChar::Mark_NonSpacing || categorie == QChar::Mark_SpacingCombining ||
           categorie == QChar::Mark_Enclosing || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x2028 ||
           c == 0x2029;
}

// The code point at `i` and how many UTF-16 units it takes: a surrogate pair ending before `fin`
// reads as one character; a lone surrogate as itself.
std::pair<char32_t, int> pointDeCode(const QString& texte, int i, int fin) {
    const char16_t haut = texte.at(i).unicode();
    // Checking i + 1 < fin keeps a high surrogate at the end of a run from pairing with a unit of
    // the next run.
    if (QChar::isHighSurrogate(haut) && i + 1 < fin) {
        const char16_t bas = texte.at(i + 1).unicode();
        if (QChar::isLowSurrogate(bas)) return {QChar::surrogateToUcs4(haut, bas), 2};
    }
    return {haut, 1};
}

} // namespace

bool sansFormats(const QString& texte, const std::vector<RunResolu>& runs) {
    // Anything other than exactly one run spanning [0, size) with zero spacing needs formats.
    if (runs.size() != 1 || runs.front().debut != 0 || runs.front().fin != texte.size() ||
        runs.front().style.espacement != 0)
        return false;
    const RunResolu& run = runs.front();
    const FacePolice& secours = Polices::face(Polices::familleSecours(), 400);
    for (int i = 0; i < texte.size();) {
        const auto [c, n] = pointDeCode(texte, i, static_cast<int>(texte.size()));
        // Marks are skipped as they follow their base; a character neither face covers does not
        // require formats, since the fallback would not change it.
        if (!suitLePrecedent(c) && !run.face->couvre(c) && secours.couvre(c)) return false;
        i += n;
    }
    return true;
}

QList<QTextLayout::FormatRange> formatsPour(const QString& texte, const std::vector<RunResolu>& runs) {
    QList<QTextLayout::FormatRange> formats;
    const FacePolice& secours = Polices::face(Polices::familleSecours(), 400);
    for (const RunResolu& run : runs) {
        QTextCharFormat principal;
        QTextCharFormat deSecours;
        // Each of the two formats is fetched at most once per run, and only when a range actually
        // uses it.
        bool principalPret = false;
        bool secoursPret = false;
        auto ajouter = [&](int debut, int fin, bool enSecours) {
            QTextCharFormat& f = enSecours ? deSecours : principal;
            bool& pret = enSecours ? secoursPret : principalPret;
            if (!pret) {
                f = formatPour(run.style, enSecours);
                pret = true;
            }
            formats.append({debut, fin - debut, f});
        };
        int debutPlage = run.debut;
        bool enSecours = false;
        for (int i = run.debut; i < run.fin;) {
            const auto [c, n] = pointDeCode(texte, i, run.fin);
            // A following character keeps the current choice; any other character picks the
            // fallback only when its run's face lacks it and the fallback has it.
            bool s = enSecours;
            if (!suitLePrecedent(c)) s = !run.face->couvre(c) && secours.couvre(c);
            // The i > debutPlage test keeps a switch at the run's first character from emitting an
            // empty range; for "ab€cd" in [0,5) with € drawn by the fallback only, the ranges are
            // [0,2) main, [2,3) fallback, [3,5) main.
            if (s != enSecours && i > debutPlage) {
                ajouter(debutPlage, i, enSecours);
                debutPlage = i;
            }
            enSecours = s;
            i += n;
        }
        // Closes the last range; an empty run adds none.
        if (run.fin > debutPlage) ajouter(debutPlage, run.fin, enSecours);
    }
    return formats;
}

} // namespace moteur
