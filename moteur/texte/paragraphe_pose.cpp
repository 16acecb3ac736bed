#include "moteur/texte/paragraphe_donnees.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace moteur {

namespace paragraphe_interne {

double fixe(double v) {
    // A place is a sum of offsets, which can fall a hair short of a step depending on the order they
    // were added in: a hair short of a step counts as the step, or the text would move by one.
    const double x = v * 64;
    const double pas = std::round(x);
    return (std::abs(x - pas) < 1e-6 ? pas : std::trunc(x)) / 64;
}

Pose poser(QTextLayout& l, double largeurCoupure, int max) {
    Pose p;
    QTextOption option = l.textOption();
    option.setWrapMode(largeurCoupure < sansLimite ? QTextOption::WordWrap : QTextOption::NoWrap);
    l.setTextOption(option);
    const QString& t = l.text();
    const int n = int(t.size());
    int fin = 0;
    l.beginLayout();
    while (true) {
        if (p.lignes == max) {
            p.reste = fin < n || (fin > 0 && estSeparateur(t.at(fin - 1)));
            break;
        }
        QTextLine ligne = l.createLine();
        if (!ligne.isValid()) break;
        ligne.setLineWidth(largeurCoupure);
        ++p.lignes;
        fin = ligne.textStart() + ligne.textLength();
        if (fin < n && (fin == 0 || !estSeparateur(t.at(fin - 1)))) p.douce = true;
    }
    l.endLayout();
    option.setWrapMode(QTextOption::NoWrap);
    l.setTextOption(option);
    return p;
}

int finSansSeparateur(const QTextLine& ligne, const QString& t) {
    const int debut = ligne.textStart();
    int fin = debut + ligne.textLength();
    if (fin > debut && estSeparateur(t.at(fin - 1))) --fin;
    return fin;
}

int finVisible(const QTextLine& ligne, const QString& t) {
    const int debut = ligne.textStart();
    int fin = finSansSeparateur(ligne, t);
    while (fin > debut && estEspaceFinal(t.at(fin - 1)))
        --fin;
    return fin;
}

double largeurVisible(const QTextLine& ligne, const QString& t) {
    return std::abs(ligne.cursorToX(finVisible(ligne, t)) - ligne.cursorToX(ligne.textStart()));
}

// Qt breaks a line as soon as the ink of its last glyph would pass the width (a "4" in a display face
// reaches past its advance), while a paragraph's widths, like a browser's, are measured by advances:
// laid out at its own intrinsic width, a text could break. A text whose lines broken only at "\n"
// fit by their advances keeps them, so that the lines depend on the text and the width alone, and
// never on the widths the paragraph, or another sharing its lines, was laid out at before.
Pose poserSelonAvances(QTextLayout& l, double largeurCoupure, int max) {
    const Pose p = poser(l, largeurCoupure, max);
    if (!p.douce) return p;
    // The wrapped lines summed between hard breaks (spaces where a line broke counted): a text much
    // wider than the width is not laid out a second time.
    const QString& t = l.text();
    double somme = 0;
    for (int i = 0; i < l.lineCount(); ++i) {
        const QTextLine ligne = l.lineAt(i);
        const int fin = ligne.textStart() + ligne.textLength();
        const bool dure = fin >= t.size() || estSeparateur(t.at(fin - 1));
        somme += std::abs(ligne.cursorToX(dure ? finVisible(ligne, t) : fin) - ligne.cursorToX(ligne.textStart()));
        if (somme > largeurCoupure + 1) return p;
        if (dure) somme = 0;
    }
    const Pose entiere = poser(l, sansLimite, max);
    bool tient = !entiere.reste;
    for (int i = 0; tient && i < l.lineCount(); ++i)
        tient = largeurVisible(l.lineAt(i), t) <= largeurCoupure + 1e-6;
    return tient ? entiere : poser(l, largeurCoupure, max);
}

double plusLargeLigne(QTextLayout& l, double largeurCoupure) {
    poser(l, largeurCoupure, std::numeric_limits<int>::max());
    double w = 0;
    for (int i = 0; i < l.lineCount(); ++i)
        w = std::max(w, largeurVisible(l.lineAt(i), l.text()));
    return w;
}

} // namespace paragraphe_interne

using namespace paragraphe_interne;

QTextLayout& Paragraphe::Donnees::disposee() {
    if (!mise) {
        mise = nouvelle(texteAffiche, runsAffiches, optionDemandee);
        poserSelonAvances(*mise, coupureDemandee, maxDemande);
        for (const MetriqueLigne& m : lignes) {
            QTextLine ligne = mise->lineAt(m.numero);
            ligne.setPosition(QPointF(m.gauche, m.ligneDeBase - ligne.ascent()));
        }
    }
    return *mise;
}

} // namespace moteur
