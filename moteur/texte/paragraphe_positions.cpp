/*
 * Maps between text offsets and the geometry of a laid-out paragraph: highlight boxes for a range,
 * the caret rectangle for a position, the position under a point, and the word around an offset.
 * The three geometric queries work on the displayed text, through the per-line metrics in
 * d->lignes and the Qt lines they index. They return an empty result until the paragraph has been
 * laid out.
 */
#include "moteur/texte/paragraphe.h"

#include "moteur/texte/paragraphe_donnees.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace moteur {

using namespace paragraphe_interne;

namespace {

// Offset of a position of the shown text that lies in it and before the ellipsis.
int borner(int decalage, int longueur, int coupure) {
    // With coupure 5 on a 12-character text, 9 becomes 5 and -2 becomes 0. A negative coupure
    // means there is no ellipsis, so the bound is the text's length.
    return std::clamp(decalage, 0, coupure >= 0 ? coupure : longueur);
}

} // namespace

std::vector<QRectF> Paragraphe::boitesSelection(int debut, int fin) const {
    std::vector<QRectF> boites;
    if (!m_misEnPage) return boites;
    const QString& t = d->texteAffiche;
    debut = borner(debut, int(t.size()), d->coupure);
    fin = borner(fin, int(t.size()), d->coupure);
    // A range given backwards, say 8 to 3, gives the same boxes as 3 to 8.
    if (debut > fin) std::swap(debut, fin);
    for (const MetriqueLigne& m : d->lignes) {
        const QTextLine ligne = d->disposee().lineAt(m.numero);
        const int a = std::max(debut, m.debut);
        // The line's trailing separator is left out, so a selection running past a wrapped line
        // does not paint its final space. Lines the range does not reach give a >= b and are
        // skipped.
        const int b = std::min(fin, finSansSeparateur(ligne, t));
        if (a >= b) continue;
        const double x1 = ligne.cursorToX(a);
        const double x2 = ligne.cursorToX(b);
        // In right-to-left text cursorToX(b) can lie left of cursorToX(a), hence the min and abs.
        // Each box spans the whole height of its line.
        boites.emplace_back(std::min(x1, x2), m.haut, std::abs(x2 - x1), m.hauteur);
    }
    return boites;
}

QRectF Paragraphe::curseur(PositionTexte position) const {
    if (!m_misEnPage || d->lignes.empty()) return {};
    const QString& t = d->texteAffiche;
    const int k = borner(position.decalage, int(t.size()), d->coupure);
    // An offset that no line holds, such as the end of the text, falls to the last line.
    const MetriqueLigne* choisie = &d->lignes.back();
    for (const MetriqueLigne& m : d->lignes) {
        // At a soft wrap, the offset that ends one line also starts the next. Upstream affinity
        // keeps the caret at the end of the earlier line; downstream affinity lets the loop reach
        // the start of the next line.
        const bool finDouce = !m.finDure && k == m.fin;
        if (finDouce && position.affinite == Affinite::amont) {
            choisie = &m;
            break;
        }
        if (k >= m.debut && k < m.fin) {
            choisie = &m;
            break;
        }
    }
    const QTextLine ligne = d->disposee().lineAt(choisie->numero);
    // A zero-width rectangle at the caret's x, as tall as the chosen line.
    return {ligne.cursorToX(k), choisie->haut, 0, choisie->hauteur};
}

PositionTexte Paragraphe::positionPour(QPointF point) const {
    if (!m_misEnPage || d->lignes.empty()) return {};
    const QString& t = d->texteAffiche;
    const MetriqueLigne* choisie = &d->lignes.back();
    for (const MetriqueLigne& m : d->lignes) {
        // The first line whose bottom lies below the point takes it, so points above the first
        // line go to it. Points below every line go to the last.
        if (point.y() < m.haut + m.hauteur) {
            choisie = &m;
            break;
        }
    }
    const QTextLine ligne = d->disposee().lineAt(choisie->numero);
    const int fin = finSansSeparateur(ligne, t);
    const double xDebut = ligne.cursorToX(choisie->debut);
    const double xFin = ligne.cursorToX(fin);
    int k;
    // Qt keeps a point past the end of a broken line before its last space; the end is wanted.
    if ((xFin >= xDebut && point.x() >= xFin) || (xFin < xDebut && point.x() <= xFin))
        k = fin;
    else
        k = ligne.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    k = borner(k, int(t.size()), d->coupure);
    // An offset returned at the end of a wrapped line gets upstream affinity, so curseur draws it
    // on the line that was hit rather than at the start of the next.
    const bool finDouce = !choisie->finDure && k == choisie->fin;
    return {k, finDouce ? Affinite::amont : Affinite::aval};
}

PlageTexte Paragraphe::limitesMot(int decalage) const {
    const int n = int(m_plat.size());
    if (n == 0) return {0, 0};
    // Word boundaries are found on the plain text m_plat, not on the displayed text.
    const int k = std::clamp(decalage, 0, n);
    QTextBoundaryFinder mots(QTextBoundaryFinder::Word, m_plat);
    // At the very end there is no next boundary, so the word is the one that ends there.
    if (k == n) {
        mots.setPosition(n);
        const int debut = mots.toPreviousBoundary();
        return {std::max(0, debut), n};
    }
    mots.setPosition(k);
    int debut = k;
    // Inside a word, the start moves back to the previous boundary; on a boundary, the range
    // starts there. In "bon jour", offset 5 gives 4 to 8, and offset 3 gives 3 to 4, the space.
    if (!mots.isAtBoundary()) debut = std::max(0, int(mots.toPreviousBoundary()));
    mots.setPosition(k);
    const int fin = int(mots.toNextBoundary());
    // toNextBoundary returns -1 when no boundary is left, and the range then runs to the end.
    return {debut, fin < 0 ? n : fin};
}

} // namespace moteur
