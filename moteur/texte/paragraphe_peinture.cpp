#include "moteur/texte/paragraphe.h"

#include "moteur/texte/formats_texte.h"
#include "moteur/texte/ombre_floue.h"
#include "moteur/texte/paragraphe_donnees.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace moteur {

using namespace paragraphe_interne;

namespace {

// Where the runs are placed from. Each glyph's subpixel is chosen from its device position kept to
// 1/64 px: the origin is put on that grid in device pixels (a fixed fraction of a step into it, away
// from every step the glyph offsets at the usual ratios can add), so that a text painted at two places
// a whole number of device pixels apart (into a repaint boundary's image here, then moved there; or
// painted afresh there) puts every glyph on the same subpixel, whatever the logical positions are and
// whatever rounding their sums carry. A transform that turns or mirrors keeps the origin to 1/64
// logical px, dropping the rest toward zero.
QPointF origineDesGlyphes(const QPainter& peintre, QPointF origine) {
    const QTransform t = peintre.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return {fixe(origine.x()), fixe(origine.y())};
    // Within a rounding error below a step counts as on it.
    const auto grille = [](double v) { return (std::floor(v * 64 + 1e-6) + 0.3) / 64; };
    const double x = grille(origine.x() * t.m11() + t.dx());
    const double y = grille(origine.y() * t.m22() + t.dy());
    return {(x - t.dx()) / t.m11(), (y - t.dy()) / t.m22()};
}

} // namespace

void Paragraphe::peindre(QPainter& peintre, QPointF origine) const {
    if (!m_misEnPage) return;
    // Saving the painter's whole state costs more than painting a short text: only a clip needs it.
    const bool coupe = m_options.debordement == Debordement::coupe && d->deborde;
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
        if (std::none_of(d->runsAffiches.begin(), d->runsAffiches.end(),
                         [&](const RunResolu& r) { return contient(r.style.decoration, laquelle); }))
            return;
        for (const MetriqueLigne& m : d->lignes) {
            const QTextLine ligne = d->disposee().lineAt(m.numero);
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
                const double epaisseur = (dessous ? mp.epaisseurSoulignement : mp.epaisseurBarre) * taille *
                                         r.style.epaisseurDecoration;
                const double haut =
                    dessous ? m.ligneDeBase + mp.soulignement * taille : m.ligneDeBase - mp.barre * taille;
                peintre.fillRect(
                    QRectF(origine.x() + std::min(x1, x2), origine.y() + haut, std::abs(x2 - x1), epaisseur),
                    r.style.couleurDecoration);
            }
        }
    };
    decorer(Decoration::soulignee);
    const QPointF fixee = origineDesGlyphes(peintre, origine);
    if (d->figeeActive) {
        LigneFigee& f = *d->partagee;
        if (!f.traces) {
            // From this paragraph's own lines, each moved back to (0, 0).
            f.traces.emplace(f.lignes.size());
            QTextLayout& l = d->disposee();
            for (size_t i = 0; i < f.lignes.size(); ++i) {
                const QTextLine ligne = l.lineAt(int(i));
                const QPointF ici = ligne.position();
                for (const RunResolu& r : d->runsAffiches) {
                    const int a = std::max(f.lignes[i].debut, r.debut);
                    const int b = std::min(f.lignes[i].fin, r.fin);
                    if (a >= b) continue;
                    for (QGlyphRun& g : ligne.glyphRuns(a, b - a)) {
                        QList<QPointF> positions = g.positions();
                        for (QPointF& p : positions)
                            p -= ici;
                        g.setPositions(positions);
                        (*f.traces)[i].push_back({std::move(g), r.style.couleur});
                    }
                }
            }
        }
        for (size_t i = 0; i < f.traces->size(); ++i) {
            for (const Trace& t : (*f.traces)[i]) {
                peintre.setPen(t.couleur);
                peintre.drawGlyphRun(fixee + d->decalagesFiges[i], t.glyphes);
            }
        }
    } else {
        if (!d->traces) {
            d->traces.emplace();
            QTextLayout& l = d->disposee();
            for (const MetriqueLigne& m : d->lignes) {
                const QTextLine ligne = l.lineAt(m.numero);
                for (const RunResolu& r : d->runsAffiches) {
                    const int a = std::max(m.debut, r.debut);
                    const int b = std::min(m.fin, r.fin);
                    if (a >= b) continue;
                    for (QGlyphRun& g : ligne.glyphRuns(a, b - a))
                        d->traces->push_back({std::move(g), r.style.couleur});
                }
            }
        }
        for (const Trace& t : *d->traces) {
            peintre.setPen(t.couleur);
            peintre.drawGlyphRun(fixee, t.glyphes);
        }
    }
    decorer(Decoration::barree);
    if (coupe) peintre.restore();
    peintre.setPen(stylo);
}

} // namespace moteur
