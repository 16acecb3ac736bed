/*
 * Builds input filters, each turning an edit (value before, value after) into the value to keep.
 * All three rework only the inserted part. filtrerInsertion takes the longest common prefix and
 * suffix of the two texts and lets a callback decide how much of the middle to keep. It then
 * rebuilds the text and shifts the anchor and caret to fit the shorter insertion.
 */
#include "moteur/saisie/filtres.h"

#include <algorithm>

namespace moteur {

namespace {

// The edit from `avant` to `apres` as prefix + inserted + suffix (never splitting a surrogate pair),
// with the inserted part replaced by what `garder` answers for it.
ValeurEdition filtrerInsertion(const ValeurEdition& avant, const ValeurEdition& apres,
                               const std::function<QString(const QString& prefixe, const QString& insere,
                                                           const QString& suffixe)>& garder) {
    const QString& a = avant.texte;
    const QString& b = apres.texte;
    int p = 0;
    const int maxP = int(std::min(a.size(), b.size()));
    while (p < maxP && a[p] == b[p])
        ++p;
    // The prefix is pulled back off a low surrogate so that a pair is never split.
    if (p > 0 && p < b.size() && b[p].isLowSurrogate()) --p;
    int s = 0;
    // Bounded by maxP - p, so the prefix and suffix never overlap. Example: "aa" to "aaa" gives p
    // 2 and s 0, so the inserted part is "a".
    while (s < maxP - p && a[a.size() - 1 - s] == b[b.size() - 1 - s])
        ++s;
    if (s > 0 && b.size() - s > 0 && b[b.size() - s].isLowSurrogate()) --s;
    const QString prefixe = b.left(p), suffixe = b.right(s);
    const QString insere = b.mid(p, b.size() - p - s);
    const QString garde = garder(prefixe, insere, suffixe);
    // When everything is kept, the edit is returned unchanged, offsets included.
    if (garde == insere) return apres;
    ValeurEdition v = apres;
    v.texte = prefixe + garde + suffixe;
    const int finInsere = p + int(insere.size()), ecart = int(garde.size() - insere.size());
    // Offsets after the insertion shift by the length change, and those inside it are capped at
    // the end of the kept part. Example: inserting "a1b" and keeping "1" moves a caret from p+3 to
    // p+1.
    auto deplacer = [&](int i) {
        if (i >= finInsere) return i + ecart;
        if (i > p) return std::min(i, p + int(garde.size()));
        return i;
    };
    v.base = deplacer(apres.base);
    v.extremite = deplacer(apres.extremite);
    return v;
}

} // namespace

FiltreSaisie filtreChiffres() {
    return [](const ValeurEdition& avant, const ValeurEdition& apres) {
        return filtrerInsertion(avant, apres, [](const QString&, const QString& insere, const QString&) {
            QString r;
            for (QChar c : insere)
                if (c >= u'0' && c <= u'9') r += c;
            return r;
        });
    };
}

FiltreSaisie filtreEntierSigne() {
    return [](const ValeurEdition& avant, const ValeurEdition& apres) {
        return filtrerInsertion(avant, apres, [](const QString& prefixe, const QString& insere, const QString& suffixe) {
            QString r;
            for (QChar c : insere)
                if ((c >= u'0' && c <= u'9') ||
                    (c == u'-' && prefixe.isEmpty() && r.isEmpty() && !suffixe.startsWith(u'-')))
                    r += c;
            return r;
        });
    };
}

FiltreSaisie filtreLongueur(int maximum) {
    return [maximum](const ValeurEdition& avant, const ValeurEdition& apres) {
        // An edit within the limit passes unchanged, and so does any deletion that ends within it.
        if (nombreCaracteres(apres.texte) <= maximum) return apres;
        return filtrerInsertion(
            avant, apres, [maximum](const QString& prefixe, const QString& insere, const QString& suffixe) {
                // Room left for the insertion, counted in code points. A surrogate pair is copied
                // whole and uses one place; with no room left, nothing is kept.
                int place = maximum - nombreCaracteres(prefixe) - nombreCaracteres(suffixe);
                QString r;
                for (int i = 0; i < insere.size() && place > 0; ++i, --place) {
                    r += insere[i];
                    if (insere[i].isHighSurrogate() && i + 1 < insere.size()) r += insere[++i];
                }
                return r;
            });
    };
}

} // namespace moteur
