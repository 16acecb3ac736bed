/*
 * Paints a laid-out paragraph and works out the area its paint covers. tracer first collects each
 * line's glyph runs with their colours: into the paragraph's own traces, or, when the layout took
 * a shared line, into that line, with positions moved back to the line's origin. encre and peindre
 * both call tracer and then walk the same traces, adding decalagesFiges per line in the shared
 * case. Both do nothing until a layout has been done.
 */
#include "moteur/texte/paragraphe.h"

#include "moteur/texte/formats_texte.h"
#include "moteur/texte/glyphes.h"
#include "moteur/texte/ombre_floue.h"
#include "moteur/texte/paragraphe_donnees.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace moteur {

using namespace paragraphe_interne;

void Paragraphe::tracer() const {
    if (d->figeeActive) {
        LigneFigee& f = *d->partagee;
        // Whichever sharing paragraph paints first fills the traces for all of them; the others
        // reuse them as they are.
        if (f.traces) return;
        // From this paragraph's own lines, each moved back to (0, 0).
        f.traces.emplace(f.lignes.size());
        QTextLayout& l = d->disposee();
        for (size_t i = 0; i < f.lignes.size(); ++i) {
            const QTextLine ligne = l.lineAt(int(i));
            const QPointF ici = ligne.position();
            // Splits each run at line bounds: for a line [0, 10) and a run [6, 20), the glyphs of
            // 6..10 are taken with that run's colour.
            for (const RunResolu& r : d->runsAffiches) {
                const int a = std::max(f.lignes[i].debut, r.debut);
                const int b = std::min(f.lignes[i].fin, r.fin);
                if (a >= b) continue;
                for (QGlyphRun& g : ligne.glyphRuns(a, b - a)) {
                    QList<QPointF> positions = g.positions();
                    for (QPointF& p : positions)
                        p -= ici;
                    g.setPositions(positions);
                    const QRectF bornes = g.boundingRect();
                    (*f.traces)[i].push_back({std::move(g), r.style.couleur, bornes});
                }
            }
        }
        return;
    }
    if (d->traces) return;
    d->traces.emplace();
    QTextLayout& l = d->disposee();
    for (const MetriqueLigne& m : d->lignes) {
        const QTextLine ligne = l.lineAt(m.numero);
        for (const RunResolu& r : d->runsAffiches) {
            const int a = std::max(m.debut, r.debut);
            const int b = std::min(m.fin, r.fin);
            if (a >= b) continue;
            for (QGlyphRun& g : ligne.glyphRuns(a, b - a)) {
                const QRectF bornes = g.boundingRect();
                d->traces->push_back({std::move(g), r.style.couleur, bornes});
            }
        }
    }
}

QRectF Paragraphe::encre() const {
    if (!m_misEnPage) return {};
    if (d->encre) return *d->encre;
    tracer();
    QRectF e;
    if (d->figeeActive) {
        const auto& traces = *d->partagee->traces;
        for (size_t i = 0; i < traces.size(); ++i)
            for (const Trace& t : traces[i])
                e |= t.bornes.translated(d->decalagesFiges[i]);
    } else {
        for (const Trace& t : *d->traces)
            e |= t.bornes;
    }
    // Shadows are measured over the whole run from the built QTextLayout, so a paragraph on a
    // shared line builds its layout here.
    for (const RunResolu& r : d->runsAffiches) {
        if (r.style.ombres.empty()) continue;
        QRectF glyphes;
        for (const QGlyphRun& g : d->disposee().glyphRuns(r.debut, r.fin - r.debut))
            glyphes |= g.boundingRect();
        for (const OmbreTexte& o : r.style.ombres) {
            const double m = margeOmbre(o);
            e |= glyphes.translated(o.decalage).adjusted(-m, -m, m, m);
        }
    }
    // Antialiasing touches the pixel an outline's edge crosses; the glyphs are placed from an origin
    // kept to 1/64 px.
    if (!e.isEmpty()) e.adjust(-1, -1, 1, 1);
    // Matches the clip peindre applies, so the reported area never exceeds what can be drawn.
    if (m_options.debordement == Debordement::coupe && d->deborde) e &= QRectF(0, 0, d->largeur, d->hauteur);
    d->encre = e;
    return e;
}

void Paragraphe::peindre(QPainter& peintre, QPointF origine) const {
    if (!m_misEnPage) return;
    // Saving the painter's whole state costs more than painting a short text: only a clip needs it.
    const bool coupe = m_options.debordement == Debordement::coupe && d->deborde;
    // The pen is kept apart and set back at the end, because the painter's state is saved only
    // when clipping.
    const QPen stylo = peintre.pen();
    if (coupe) {
        peintre.save();
        peintre.setClipRect(QRectF(origine, QSizeF(d->largeur, d->hauteur)), Qt::IntersectClip);
    }

    for (const RunResolu& r : d->runsAffiches) {
        if (r.style.ombres.empty()) continue;
        const QList<QGlyphRun> glyphes = d->disposee().glyphRuns(r.debut, r.fin - r.debut);
        for (const OmbreTexte& o : r.style.ombres)
            peindreOmbre(peintre, origine + o.decalage, glyphes, o);
    }

    const QString& t = d->texteAffiche;
    auto decorer = [&](Decoration laquelle) {
        // Skips the per-line work when no run has this decoration.
        if (std::none_of(d->runsAffiches.begin(), d->runsAffiches.end(),
                         [&](const RunResolu& r) { return contient(r.style.decoration, laquelle); }))
            return;
        for (const MetriqueLigne& m : d->lignes) {
            const QTextLine ligne = d->disposee().lineAt(m.numero);
            // Decorations stop at finVisible, so trailing spaces and the line separator are not
            // underlined or struck.
            const int fin = finVisible(ligne, t);
            for (const RunResolu& r : d->runsAffiches) {
                if (!contient(r.style.decoration, laquelle)) continue;
                const int a = std::max(m.debut, r.debut);
                const int b = std::min(fin, r.fin);
                if (a >= b) continue;
                const double x1 = ligne.cursorToX(a);
                const double x2 = ligne.cursorToX(b);
                const MetriquesPolice& mp = r.face->metriques();
                const double taille = r.style.taille;
                const bool dessous = laquelle == Decoration::soulignee;
                // For example, a size of 16, an underline thickness of 0.05 and
                // epaisseurDecoration 1 give a 0.8 px tall rectangle.
                const double epaisseur = (dessous ? mp.epaisseurSoulignement : mp.epaisseurBarre) * taille *
                                         r.style.epaisseurDecoration;
                const double haut =
                    dessous ? m.ligneDeBase + mp.soulignement * taille : m.ligneDeBase - mp.barre * taille;
                // min and abs keep the rectangle's width positive when cursorToX(b) lies left of
                // cursorToX(a).
                peintre.fillRect(
                    QRectF(origine.x() + std::min(x1, x2), origine.y() + haut, std::abs(x2 - x1), epaisseur),
                    r.style.couleurDecoration);
            }
        }
    };
    // Underlines go under the glyphs and strike-throughs over them, hence the two calls around the
    // glyph drawing.
    decorer(Decoration::soulignee);
    // QTextLayout::draw keeps the origin to 1/64 px, dropping the rest toward zero, before it adds
    // the glyph offsets and maps them to the device: the runs are placed from the same origin so
    // that every glyph lands on the subpixel it would have had there.
    const QPointF fixee(fixe(origine.x()), fixe(origine.y()));
    tracer();
    if (d->figeeActive) {
        const LigneFigee& f = *d->partagee;
        for (size_t i = 0; i < f.traces->size(); ++i) {
            for (const Trace& t : (*f.traces)[i]) {
                peintre.setPen(t.couleur);
                dessinerGlyphes(peintre, fixee + d->decalagesFiges[i], t.glyphes);
            }
        }
    } else {
        for (const Trace& t : *d->traces) {
            peintre.setPen(t.couleur);
            dessinerGlyphes(peintre, fixee, t.glyphes);
        }
    }
    decorer(Decoration::barree);
    if (coupe) peintre.restore();
    peintre.setPen(stylo);
}

} // namespace moteur
