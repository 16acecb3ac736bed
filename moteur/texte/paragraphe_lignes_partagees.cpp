/*
 * Decides which paragraph texts may share their shaped lines, builds the keys under which a shaped
 * text and a text broken at one width are cached, and holds the process-wide cache. cleFigee
 * writes the text and every run's shaping and colour values into a QString, and cleLignes appends
 * the breaking inputs to such a key.
 */
#include "moteur/texte/paragraphe_donnees.h"

#include "moteur/texte/polices.h"

#include <QChar>

namespace moteur {

namespace paragraphe_interne {

// Rejects empty or long texts, right-to-left paragraphs, characters estSeparateur accepts,
// surrogates, and any character of right-to-left, Arabic or embedding direction.
bool figeable(const QString& t, const OptionsParagraphe& o) {
    if (t.isEmpty() || t.size() > longueurFigeeMax || o.direction != DirectionTexte::gaucheDroite)
        return false;
    for (QChar c : t) {
        if (estSeparateur(c) || c.isSurrogate()) return false;
        const auto sens = c.direction();
        if (sens == QChar::DirR || sens == QChar::DirAL || sens == QChar::DirRLE || sens == QChar::DirRLO ||
            sens == QChar::DirRLI || sens == QChar::DirAN)
            return false;
    }
    return true;
}

QString cleFigee(const QString& t, const std::vector<RunResolu>& runs) {
    QString cle;
    qsizetype taille = 4 + t.size();
    for (const RunResolu& r : runs)
        taille += 16 + r.style.famille.size();
    // The 8 extra units are what cleLignes appends: a double (4 units) and two int32 values (2
    // each).
    cle.reserve(taille + 8); // and what cleLignes adds
    // Appends the value's raw bytes as QChars: an int32 gives 2 code units, a double or the 64-bit
    // colour 4.
    auto ajouter = [&cle](const auto& valeur) {
        cle.append(reinterpret_cast<const QChar*>(&valeur), qsizetype(sizeof valeur / sizeof(QChar)));
    };
    ajouter(Polices::revision());
    // The length comes before the text, so the text's end and the first run's bytes cannot be
    // mistaken for one another.
    ajouter(int32_t(t.size()));
    cle += t;
    for (const RunResolu& r : runs) {
        const StyleResolu& s = r.style;
        ajouter(int32_t(r.debut));
        ajouter(int32_t(r.fin));
        ajouter(int32_t(s.graisse));
        ajouter(int32_t(s.taille));
        ajouter(s.espacement);
        ajouter(s.couleur.rgba64());
        cle += s.famille;
    }
    return cle;
}

QString cleLignes(const QString& cleTexte, double coupure, int max, bool ellipse) {
    QString cle = cleTexte;
    auto ajouter = [&cle](const auto& valeur) {
        cle.append(reinterpret_cast<const QChar*>(&valeur), qsizetype(sizeof valeur / sizeof(QChar)));
    };
    ajouter(coupure);
    ajouter(int32_t(max));
    ajouter(int32_t(ellipse));
    return cle;
}

QCache<QString, std::shared_ptr<LigneFigee>>& lignesFigees() {
    static QCache<QString, std::shared_ptr<LigneFigee>> cache(2048);
    return cache;
}

} // namespace paragraphe_interne

void Paragraphe::oublierLignesPartagees() {
    paragraphe_interne::lignesFigees().clear();
}

} // namespace moteur
