/*
 * Flattens a span tree depth-first, a span's own text before its children's, both for the plain
 * text and for the runs, so that run offsets line up with textePlat.
 */
#include "moteur/texte/span_texte.h"

namespace moteur {

namespace {

void ajouterTexte(const SpanTexte& span, QString& dans) {
    dans += span.texte;
    for (const SpanTexte& enfant : span.enfants)
        ajouterTexte(enfant, dans);
}

void ajouterRuns(const SpanTexte& span, const StyleTexte& parent, int& position,
                 std::vector<RunTexte>& runs) {
    // The merged style passes to the children even when this span has no text of its own.
    const StyleTexte style = parent.fusionner(span.style);
    if (!span.texte.isEmpty()) {
        // Offsets count UTF-16 units: root "ab" with child "c" gives runs 0 to 2 and 2 to 3.
        runs.push_back({position, position + int(span.texte.size()), style});
        position += int(span.texte.size());
    }
    for (const SpanTexte& enfant : span.enfants)
        ajouterRuns(enfant, style, position, runs);
}

} // namespace

QString SpanTexte::textePlat() const {
    QString t;
    ajouterTexte(*this, t);
    return t;
}

std::vector<RunTexte> aplatir(const SpanTexte& racine, const StyleTexte& base) {
    std::vector<RunTexte> runs;
    int position = 0;
    ajouterRuns(racine, base, position, runs);
    return runs;
}

} // namespace moteur
