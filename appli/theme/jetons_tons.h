// The colour tokens of tones a few screens use (success, pending, toasts, the plan's free tables,
// venue palettes), beside jetons.h, which nearly every file includes, so that a new tone rebuilds
// only the files that use it.
#pragma once

#include <QColor>

namespace Couleurs {
inline const QColor vert = QColor::fromRgba(0xFF16643A);         // success text
inline const QColor fondVert = QColor::fromRgba(0xFFE3F4EA);     // success boxes and badges
inline const QColor fondAttente = QColor::fromRgba(0xFFFFF1C2);  // notices, pending badges
inline const QColor texteAttente = QColor::fromRgba(0xFF7A5600); // their text
inline const QColor fondBleu = QColor::fromRgba(0xFFE4EBFC);     // blue badges, the customer's messages
inline const QColor contourLibre = QColor::fromRgba(0xFFC9D3EE); // free tables, empty states, the plan's grid
inline const QColor texteLibre = QColor::fromRgba(0xFF5D6789);   // names on free tables
inline const QColor bordureCase = QColor::fromRgba(0xFF767676);  // an unticked box
inline const QColor voileClair = QColor::fromRgba(0x1AFFFFFF);   // white at 10 % over ink
inline const QColor blancDiscret = QColor::fromRgba(0xCCFFFFFF); // secondary text over ink
inline const QColor ombre = QColor::fromRgba(0x1A000000);        // soft shadows of dialogs and toasts
inline const QColor transparent = QColor::fromRgba(0x00000000);
} // namespace Couleurs

// The toasts' tones: background, border, then text and icon.
namespace CouleursAnnonces {
struct Ton {
    QColor fond, bordure, texte;
};
inline const Ton succes{QColor::fromRgba(0xFFECFDF3), QColor::fromRgba(0xFFBFFCD9), QColor::fromRgba(0xFF008A2E)};
inline const Ton info{QColor::fromRgba(0xFFF0F8FF), QColor::fromRgba(0xFFDDE7FD), QColor::fromRgba(0xFF0973DC)};
inline const Ton attention{QColor::fromRgba(0xFFFFFCF0), QColor::fromRgba(0xFFFBEEB1), QColor::fromRgba(0xFFDC7609)};
inline const Ton erreur{QColor::fromRgba(0xFFFFF0F0), QColor::fromRgba(0xFFFFE0E1), QColor::fromRgba(0xFFE60000)};
} // namespace CouleursAnnonces

namespace CouleursPatron {
inline const QColor voile = QColor::fromRgba(0x8010204F);     // behind a sheet: ink at 50 %
inline const QColor grisSerie = QColor::fromRgba(0xFF64748B); // the fifth series of a chart
} // namespace CouleursPatron

// The palettes a venue may give its menu and poster.
namespace PalettesEtablissement {
struct Tons {
    QColor principale, fond, accent;
};
inline const Tons maquis{QColor::fromRgba(0xFF1F4FD1), QColor::fromRgba(0xFFF3F5FB), QColor::fromRgba(0xFFFFD23F)};
inline const Tons lagune{QColor::fromRgba(0xFF0F5D4E), QColor::fromRgba(0xFFF4EEDF), QColor::fromRgba(0xFFE8735A)};
inline const Tons nuit{QColor::fromRgba(0xFF4A1F4F), QColor::fromRgba(0xFFFBF5EA), QColor::fromRgba(0xFFC9A44C)};
} // namespace PalettesEtablissement
