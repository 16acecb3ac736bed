/*
 * Lays out and paints an editable text value. preparer builds the shown string, with the preedit
 * inserted at the caret and characters replaced by bullets when masked, plus a table from text
 * offsets to shown offsets, and then a paragraph. Layout sizes the box and scrolls it, sideways
 * for a single line and vertically for capped lines, so that the caret stays in view. Hit testing,
 * word and line bounds and caret geometry all convert back through the same table, so callers only
 * see text offsets.
 */
#include "moteur/saisie/rendu_editable.h"

#include "moteur/rendu/contexte_peinture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace moteur {

namespace {
const QChar puce(0x2022);
} // namespace

RenduEditable::RenduEditable() = default;
RenduEditable::~RenduEditable() = default;

void RenduEditable::definir(const ValeurEdition& v, const ApparenceEditable& a) {
    if (v == m_valeur && a == m_apparence && m_paragraphe) return;
    // The shown text depends on the caret only while a preedit is shown, because the preedit sits
    // at the caret.
    const bool memeMesure = m_paragraphe && v.texte == m_valeur.texte && v.preedit == m_valeur.preedit &&
                            a.style == m_apparence.style && a.alignement == m_apparence.alignement &&
                            a.multiligne == m_apparence.multiligne && a.masque == m_apparence.masque &&
                            (v.preedit.isEmpty() || v.extremite == m_valeur.extremite);
    const bool autresLignes = a.lignesMin != m_apparence.lignesMin || a.lignesMax != m_apparence.lignesMax;
    m_valeur = v;
    m_apparence = a;
    if (!memeMesure) {
        preparer();
        marquerMiseEnPage();
    } else if (!m_apparence.multiligne || m_apparence.lignesMax > 0 || autresLignes) {
        marquerMiseEnPage(); // the caret moved: the lines may scroll
    }
    // The selection, the caret or the colours may have changed, so the box is repainted in every
    // case.
    marquerPeinture();
}

void RenduEditable::definirCurseurVisible(bool v) {
    if (changer(m_curseurVisible, v)) marquerPeinture();
}

// What is shown, and where each offset of the text lands in it.
void RenduEditable::preparer() {
    const QString& t = m_valeur.texte;
    const int n = int(t.size());
    const int c = std::clamp(m_valeur.extremite, 0, n);
    m_affiche.clear();
    // One entry per offset, including the end offset, so that both ends of a range map.
    m_versAffiche.assign(n + 1, 0);
    m_debutPreedit = -1;
    for (int i = 0; i <= n; ++i) {
        // The caret's text offset maps to the start of the preedit; curseurAffiche adds the
        // preedit's length.
        if (i == c && !m_valeur.preedit.isEmpty()) {
            m_versAffiche[i] = int(m_affiche.size());
            m_debutPreedit = int(m_affiche.size());
            m_affiche +=
                m_apparence.masque ? QString(nombreCaracteres(m_valeur.preedit), puce) : m_valeur.preedit;
        } else {
            m_versAffiche[i] = int(m_affiche.size());
        }
        if (i == n) break;
        if (m_apparence.masque) {
            m_affiche += puce;
            // A surrogate pair gets one bullet, and its second unit maps past that bullet.
            // Example: a letter followed by one pair, masked, shows two bullets and maps offsets 0
            // to 3 to 0, 1, 2, 2.
            if (t[i].isHighSurrogate() && i + 1 < n && t[i + 1].isLowSurrogate())
                m_versAffiche[++i] = int(m_affiche.size());
        } else {
            m_affiche += t[i];
        }
    }
    SpanTexte span;
    if (m_debutPreedit >= 0) {
        // This matches the length appended above, so the three spans cover the shown string
        // exactly.
        const int lp = m_apparence.masque ? nombreCaracteres(m_valeur.preedit) : int(m_valeur.preedit.size());
        StyleTexte souligne;
        souligne.decoration = Decoration::soulignee;
        span.enfants = {SpanTexte(m_affiche.left(m_debutPreedit)),
                        SpanTexte(m_affiche.mid(m_debutPreedit, lp), souligne),
                        SpanTexte(m_affiche.mid(m_debutPreedit + lp))};
    } else {
        // An invisible character when empty, so that the line and the caret have a height.
        span.texte = m_affiche.isEmpty() ? QString(QChar(0x200B)) : m_affiche;
    }
    OptionsParagraphe o;
    o.alignement = m_apparence.alignement;
    o.retourLigne = m_apparence.multiligne;
    m_paragraphe = std::make_unique<Paragraphe>(span, o, m_apparence.style);
    // The measuring paragraph copies the old text and options, so it is dropped.
    m_mesure.reset();
}

int RenduEditable::versAffiche(int i) const {
    if (m_versAffiche.empty()) return 0;
    return m_versAffiche[std::clamp(i, 0, int(m_versAffiche.size()) - 1)];
}

int RenduEditable::depuisAffiche(int d) const {
    // Finds the last text offset whose shown offset is at most d, so the result never falls inside
    // a pair or a preedit. Example: text "ab", caret 1, preedit "xy" give the shown string "axyb"
    // and the table 0, 1, 4; shown offset 2 maps to 1.
    auto it = std::upper_bound(m_versAffiche.begin(), m_versAffiche.end(), d);
    if (it == m_versAffiche.begin()) return 0;
    return int(it - m_versAffiche.begin()) - 1;
}

int RenduEditable::curseurAffiche() const {
    const int d = versAffiche(m_valeur.extremite);
    if (m_debutPreedit < 0) return d;
    return d + (m_apparence.masque ? nombreCaracteres(m_valeur.preedit) : int(m_valeur.preedit.size()));
}

void RenduEditable::mettreEnPageParagraphe(Paragraphe& p, double largeur) {
    // Multiline text wraps at the width; a single line never wraps and gets the width only when it
    // is finite, else 0.
    if (m_apparence.multiligne)
        p.mettreEnPage(largeur, largeur);
    else
        p.mettreEnPage(infini, largeur < infini ? largeur : 0);
}

Taille RenduEditable::tailleDe(Paragraphe& p, const Contraintes& c) {
    // The caret's width is kept out of the text's room.
    const double w = c.largeurBornee() ? c.maxLargeur - m_apparence.largeurCurseur : infini;
    mettreEnPageParagraphe(p, std::max(0.0, w));
    const double ligne = p.lignes().empty() ? 0 : p.lignes().front().hauteur;
    double h = std::max(p.hauteur(), ligne * m_apparence.lignesMin);
    if (m_apparence.multiligne && m_apparence.lignesMax > 0) h = std::min(h, ligne * m_apparence.lignesMax);
    // When the width is bounded the box takes it all; otherwise it takes the longest line plus the
    // caret.
    const double l = c.largeurBornee() ? c.maxLargeur : p.ligneLaPlusLongue() + m_apparence.largeurCurseur;
    return c.contraindre({l, h});
}

void RenduEditable::executerMiseEnPage() {
    if (!m_paragraphe) preparer();
    const Taille t = tailleDe(*m_paragraphe, contraintes());
    definirTaille(t);
    m_largeur = t.largeur;
    if (m_apparence.multiligne) {
        m_defilement = 0;
        // Lines past the most shown: the caret's line stays in view.
        const double depasse = std::max(0.0, m_paragraphe->hauteur() - t.hauteur);
        if (m_apparence.lignesMax <= 0 || depasse <= 0) {
            m_defilementVertical = 0;
            return;
        }
        const QRectF c = m_paragraphe->curseur({curseurAffiche()});
        // Scrolls just enough to bring the caret's bottom, then its top, into the box, then clamps
        // the result to the overflow.
        if (c.bottom() - m_defilementVertical > t.hauteur) m_defilementVertical = c.bottom() - t.hauteur;
        if (c.top() - m_defilementVertical < 0) m_defilementVertical = c.top();
        m_defilementVertical = std::clamp(m_defilementVertical, 0.0, depasse);
        return;
    }
    // Keeps the caret in view.
    const double x = m_paragraphe->curseur({curseurAffiche()}).x();
    const double place = std::max(0.0, t.largeur - m_apparence.largeurCurseur);
    // Example: a box 100 wide with a caret 2 wide leaves 98; a caret at x 150 with no scroll sets
    // the scroll to 52, so the caret is drawn at 98.
    if (x - m_defilement > place) m_defilement = x - place;
    if (x - m_defilement < 0) m_defilement = x;
    m_defilement = std::clamp(m_defilement, 0.0, std::max(0.0, m_paragraphe->largeur() - place));
}

Taille RenduEditable::calculerTailleSeche(const Contraintes& c) {
    if (!m_paragraphe) preparer();
    // A separate paragraph, so measuring under other constraints leaves the painted layout and the
    // scroll alone.
    if (!m_mesure)
        m_mesure =
            std::make_unique<Paragraphe>(m_paragraphe->texte(), m_paragraphe->options(), m_apparence.style);
    return tailleDe(*m_mesure, c);
}

double RenduEditable::calculerLargeurMin(double) {
    if (!m_paragraphe) preparer();
    // A single line cannot wrap, so its minimum width is its full width.
    return (m_apparence.multiligne ? m_paragraphe->largeurIntrinsequeMin()
                                   : m_paragraphe->largeurIntrinsequeMax()) +
           m_apparence.largeurCurseur;
}

double RenduEditable::calculerLargeurMax(double) {
    if (!m_paragraphe) preparer();
    return m_paragraphe->largeurIntrinsequeMax() + m_apparence.largeurCurseur;
}

double RenduEditable::calculerHauteurMin(double l) {
    return calculerTailleSeche(Contraintes{0, l, 0, infini}).hauteur;
}

std::optional<double> RenduEditable::calculerLigneDeBase() {
    return m_paragraphe ? std::optional<double>(m_paragraphe->premiereLigneDeBase()) : std::nullopt;
}

std::optional<double> RenduEditable::calculerLigneDeBaseSeche(const Contraintes& c) {
    calculerTailleSeche(c);
    // Uses the measuring paragraph that the call just above laid out.
    return m_mesure->premiereLigneDeBase();
}

void RenduEditable::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!m_paragraphe) return;
    QPainter& p = ctx.peintre();
    p.save();
    const Taille t = taille();
    // Sideways only, as glyphs may reach above and below the line box; to the box when lines scroll.
    p.setClipRect(defileVerticalement() ? QRectF(d.dx, d.dy, t.largeur, t.hauteur)
                                        : QRectF(d.dx, d.dy - t.hauteur, t.largeur, 3 * t.hauteur),
                  Qt::IntersectClip);
    const QPointF origine(d.dx - m_defilement, d.dy - m_defilementVertical);
    // The selection is filled before the text, so glyphs stay on top of it.
    if (m_apparence.focalise && !m_valeur.reduite()) {
        for (const QRectF& r :
             m_paragraphe->boitesSelection(versAffiche(m_valeur.debut()), versAffiche(m_valeur.fin())))
            p.fillRect(r.translated(origine), m_apparence.couleurSelection);
    }
    m_paragraphe->peindre(p, origine);
    if (m_apparence.focalise && m_curseurVisible && m_valeur.reduite()) {
        const QRectF c = m_paragraphe->curseur({curseurAffiche()}).translated(origine);
        double x = c.x();
        // Keeps the caret inside the right edge when it sits at the very end.
        x = std::min(x, d.dx + t.largeur - m_apparence.largeurCurseur);
        p.fillRect(QRectF(x, c.y(), m_apparence.largeurCurseur, c.height()), m_apparence.couleurCurseur);
    }
    p.restore();
}

bool RenduEditable::defileVerticalement() const {
    return m_apparence.multiligne && m_apparence.lignesMax > 0 && m_paragraphe && m_paragraphe->misEnPage() &&
           m_paragraphe->hauteur() > taille().hauteur;
}

Marges RenduEditable::debordPeinture() const {
    if (!m_paragraphe || !m_paragraphe->misEnPage() || defileVerticalement()) return {};
    // Above and below only, within the clip of the paint: glyphs, and the lines, their selection and
    // the caret, where the text is taller than the box it was given.
    const Taille t = taille();
    QRectF e = m_paragraphe->encre();
    e |= QRectF(0, 0, 1, m_paragraphe->hauteur());
    // Ink joined with the full height of the lines, clamped to one box height as the paint clip
    // allows.
    return {0, std::clamp(-e.top(), 0.0, t.hauteur), 0, std::clamp(e.bottom() - t.hauteur, 0.0, t.hauteur)};
}

int RenduEditable::positionPour(Decalage local) {
    if (!m_paragraphe || !aUneTaille()) return 0;
    // The scroll is added back to turn box coordinates into paragraph coordinates.
    const int d = m_paragraphe->positionPour(QPointF(local.dx + m_defilement, local.dy + m_defilementVertical)).decalage;
    return depuisAffiche(d);
}

PlageTexte RenduEditable::limitesMot(int decalage) {
    // When the text is masked, empty or not yet built, the whole text is returned.
    if (!m_paragraphe || m_apparence.masque || m_affiche.isEmpty()) return {0, int(m_valeur.texte.size())};
    const PlageTexte p = m_paragraphe->limitesMot(versAffiche(decalage));
    return {depuisAffiche(p.debut), depuisAffiche(p.fin)};
}

PlageTexte RenduEditable::limitesLigne(int decalage) {
    if (!m_paragraphe || !m_paragraphe->misEnPage()) return {0, int(m_valeur.texte.size())};
    const int d = versAffiche(decalage);
    for (const MetriqueLigne& l : m_paragraphe->lignes()) {
        // The last line also takes offsets at or past its end, so the end of the text still finds
        // a line.
        if (d < l.debut || (d >= l.fin && l.numero + 1 < m_paragraphe->nombreLignes())) continue;
        int fin = l.fin;
        // A closing line break is left out, so the range ends before it.
        if (fin > l.debut && fin <= m_affiche.size() && m_affiche[fin - 1] == u'\n') --fin;
        return {depuisAffiche(l.debut), depuisAffiche(std::min(fin, int(m_affiche.size())))};
    }
    return {0, int(m_valeur.texte.size())};
}

std::optional<int> RenduEditable::ligneVoisine(int decalage, int sens) {
    if (!m_paragraphe || !m_paragraphe->misEnPage()) return std::nullopt;
    const QRectF c = m_paragraphe->curseur({versAffiche(decalage)});
    // Probes one unit above the caret's top or below its bottom at the same x; null past the first
    // or last line.
    const double y = sens < 0 ? c.top() - 1 : c.bottom() + 1;
    if (y < 0 || y >= m_paragraphe->hauteur()) return std::nullopt;
    return depuisAffiche(m_paragraphe->positionPour(QPointF(c.x(), y)).decalage);
}

Rect RenduEditable::rectCurseur() {
    if (!m_paragraphe || !m_paragraphe->misEnPage()) return {};
    const QRectF c = m_paragraphe->curseur({curseurAffiche()});
    // In box coordinates, with the scroll taken off.
    return {c.x() - m_defilement, c.y() - m_defilementVertical, m_apparence.largeurCurseur, c.height()};
}

} // namespace moteur
