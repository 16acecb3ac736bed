// Inside the text layer: the runs of a paragraph with their resolved styles, and the Qt character
// formats that draw them, the fallback font chosen character by character.
#pragma once

#include "moteur/texte/polices.h"
#include "moteur/texte/style_texte.h"

#include <QList>
#include <QTextLayout>

#include <vector>

namespace moteur {

// A run of the shown text with everything its painting and its line boxes need.
struct RunResolu {
    int debut = 0;
    int fin = 0;
    StyleResolu style;
    BoiteLigne boite;
    const FacePolice* face = nullptr;
};

inline bool estSeparateur(QChar c) {
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Spaces that hang at the end of a line; the no-break ones are content.
inline bool estEspaceFinal(QChar c) {
    return c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F) && c != QChar(0x2007);
}

RunResolu resoudreRun(int debut, int fin, const StyleTexte& style);

// The formats of the runs. Each character the run's face lacks and the fallback face has is drawn
// with the fallback (a combining mark stays with its base); nothing else is ever used, so the
// platform's own fonts never enter the text.
// True when one run covers the text, without letter spacing, and its face draws every character:
// the layout's own font then shapes it exactly as the run's format would, and no format is needed.
bool sansFormats(const QString& texte, const std::vector<RunResolu>& runs);

QList<QTextLayout::FormatRange> formatsPour(const QString& texte, const std::vector<RunResolu>& runs);

} // namespace moteur
