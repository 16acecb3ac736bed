#include "moteur/texte/paragraphe.h"

#include "moteur/texte/formats_texte.h"
#include "moteur/texte/ombre_floue.h"
#include "moteur/texte/polices.h"

#include <QCache>
#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace moteur {

namespace {

constexpr QChar points(0x2026); // the ellipsis
// The width given to Qt for a line that never wraps.
constexpr double sansLimite = 1e6;

// Glyphs of one colour, positioned for the layout they were taken from.
struct Trace {
    QGlyphRun glyphes;
    QColor couleur;
};

// One line of a shared layout, as the layout placed it: its text and its measures.
struct LigneGelee {
    int debut = 0;
    int fin = 0;
    double largeur = 0; // width of its text, trailing spaces left out
    double montee = 0;  // the QTextLine's ascent: its glyphs' baseline
};

// A short text shaped once, its lines placed at x = 0 from the top, shared by every paragraph of the
// same text, runs and direction: screens repeat their labels (prices, table names, product names
// wrapped in a tile), and a paragraph that finds its text here needs no QTextLayout to be laid out or
// painted. A text on one line is kept under its text alone and serves every width at least
// `coupureSure`; a text broken into lines (or cut at its last allowed line) is kept under its text
// and the exact width, line count and overflow it was laid out for.
struct LigneFigee {
    double coupureSure = 0; // one line: the narrowest width to break at known to leave it whole
    bool douce = false;     // some line was broken by the width
    bool reste = false;     // text was left past the last allowed line
    std::vector<LigneGelee> lignes;
    // Per line, taken at the first paint of any of its paragraphs.
    std::optional<std::vector<std::vector<Trace>>> traces;
};

// Only short texts without hard line breaks, written left to right, are shared.
constexpr int longueurFigeeMax = 64;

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

// The text, then each run's range and what shapes and colours it, as raw code units.
QString cleFigee(const QString& t, const std::vector<RunResolu>& runs) {
    QString cle;
    qsizetype taille = 4 + t.size();
    for (const RunResolu& r : runs)
        taille += 16 + r.style.famille.size();
    cle.reserve(taille + 8); // and what cleLignes adds
    auto ajouter = [&cle](const auto& valeur) {
        cle.append(reinterpret_cast<const QChar*>(&valeur), qsizetype(sizeof valeur / sizeof(QChar)));
    };
    ajouter(Polices::revision());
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

// The key of a text broken at one width: what else decides its lines.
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

// Process-wide, least recently used first out; UI thread only.
QCache<QString, std::shared_ptr<LigneFigee>>& lignesFigees() {
    static QCache<QString, std::shared_ptr<LigneFigee>> cache(2048);
    return cache;
}

// QTextLine::setPosition keeps 1/64 px, dropping the rest toward zero.
double fixe(double v) {
    return std::trunc(v * 64) / 64;
}

} // namespace

struct Paragraphe::Donnees {
    QString texteQt;             // plain text, "\n" turned into U+2028 (same offsets)
    std::vector<RunResolu> runs; // runs of the whole text
    RunResolu racine;            // style of the root span: metrics of an empty text
    std::optional<BoiteLigne> strut;
    bool strutForce = false;

    // The last layout.
    double largeurMax = -1;
    double largeurMin = -1;
    QString texteAffiche; // texteQt, or its start followed by an ellipsis
    int coupure = -1;     // where the ellipsis starts, -1 without one
    std::vector<RunResolu> runsAffiches;
    std::unique_ptr<QTextLayout> mise;
    std::vector<MetriqueLigne> lignes;
    // The glyphs of the last layout with their colours, taken once at the first paint: drawing them
    // again costs far less than QTextLayout::draw, which rebuilds them on every call.
    mutable std::optional<std::vector<Trace>> traces;
    // A text that may be shared (see LigneFigee), its key, its shared line once known, and the
    // shared layout the last layout is, if any (then `mise` is only built when something asks).
    bool figeable = false;
    QString cle;
    std::shared_ptr<LigneFigee> figee;
    std::shared_ptr<LigneFigee> partagee;
    bool figeeActive = false;
    std::vector<QPointF> decalagesFiges; // where each shared line's (0, 0) lies in the paragraph
    // What the last layout was asked for, to build `mise` later.
    double coupureDemandee = 0;
    int maxDemande = 0;
    QTextOption optionDemandee;
    double largeur = 0;
    double hauteur = 0;
    double plusLongue = 0;
    bool coupureDouce = false; // some line was broken by the width
    bool reste = false;        // text was left past the last allowed line
    bool depasse = false;
    bool deborde = false;

    mutable std::optional<double> intrinsequeMin;
    mutable std::optional<double> intrinsequeMax;

    QTextOption optionTexte(const OptionsParagraphe& o, bool retour) const {
        QTextOption t;
        t.setWrapMode(retour ? QTextOption::WordWrap : QTextOption::NoWrap);
        t.setUseDesignMetrics(true);
        t.setTextDirection(o.direction == DirectionTexte::droiteGauche ? Qt::RightToLeft : Qt::LeftToRight);
        // Qt justifies only under a plain AlignJustify, and then places the last line of a
        // right-to-left paragraph itself: such a paragraph is aligned to its start instead.
        const bool justifie =
            o.alignement == AlignementTexte::justifie && o.direction == DirectionTexte::gaucheDroite;
        t.setAlignment(justifie ? Qt::AlignJustify : Qt::AlignLeft | Qt::AlignAbsolute);
        return t;
    }

    // The last layout's QTextLayout, built now if the layout took a shared line.
    QTextLayout& disposee();

    std::unique_ptr<QTextLayout> nouvelle(const QString& texte, const std::vector<RunResolu>& rs,
                                          const QTextOption& option) const {
        const StyleResolu& s = rs.empty() ? racine.style : rs.front().style;
        auto l = std::make_unique<QTextLayout>(texte, Polices::police(s.famille, s.graisse, s.taille));
        l->setCacheEnabled(true);
        l->setTextOption(option);
        // Formats cost their collection and a font resolution per item: set only where they change
        // the font (colours are painted from the runs, never by the layout).
        if (!sansFormats(texte, rs)) l->setFormats(formatsPour(texte, rs));
        return l;
    }
};

namespace {

struct Pose {
    int lignes = 0;
    bool douce = false;
    bool reste = false;
};

// Creates at most `max` lines of `largeurCoupure`, in the layout's own wrap mode, then leaves the
// layout in no-wrap mode: the lines stay, and carets past the width are measured, not stopped.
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

// End of a line without its line separator.
int finSansSeparateur(const QTextLine& ligne, const QString& t) {
    const int debut = ligne.textStart();
    int fin = debut + ligne.textLength();
    if (fin > debut && estSeparateur(t.at(fin - 1))) --fin;
    return fin;
}

// End of a line without its hanging spaces.
int finVisible(const QTextLine& ligne, const QString& t) {
    const int debut = ligne.textStart();
    int fin = finSansSeparateur(ligne, t);
    while (fin > debut && estEspaceFinal(t.at(fin - 1)))
        --fin;
    return fin;
}

// Width of a line's text without its hanging spaces. Valid once `poser` has put the layout in
// no-wrap mode, where Qt's carets are no longer stopped at the line's width.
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

} // namespace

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

Paragraphe::Paragraphe(SpanTexte texte, OptionsParagraphe options, StyleTexte base)
    : m_texte(std::move(texte)), m_options(std::move(options)), m_base(std::move(base)),
      d(std::make_unique<Donnees>()) {
    m_plat = m_texte.textePlat();
    d->texteQt = m_plat;
    d->texteQt.replace(QLatin1Char('\n'), QChar::LineSeparator);
    for (const RunTexte& r : aplatir(m_texte, m_base))
        d->runs.push_back(resoudreRun(r.debut, r.fin, r.style));
    d->racine = resoudreRun(0, 0, m_base.fusionner(m_texte.style));
    d->figeable = figeable(d->texteQt, m_options);
    if (m_options.strut) {
        const Strut& s = *m_options.strut;
        const StyleResolu& r = d->racine.style;
        const QString famille = Polices::resoudre(s.famille.value_or(r.famille));
        const int taille = s.taille ? std::max(1, int(std::lround(*s.taille))) : r.taille;
        d->strut = boiteLigne(famille, s.graisse.value_or(r.graisse), taille,
                              s.hauteur && *s.hauteur > 0 ? s.hauteur : std::nullopt, s.interligneEgal);
        d->strutForce = s.forcer;
    }
}

Paragraphe::~Paragraphe() = default;
Paragraphe::Paragraphe(Paragraphe&&) noexcept = default;
Paragraphe& Paragraphe::operator=(Paragraphe&&) noexcept = default;

void Paragraphe::mettreEnPage(double largeurMax, double largeurMin) {
    if (!(largeurMax >= 0)) largeurMax = 0; // NaN too
    if (!(largeurMin >= 0) || std::isinf(largeurMin)) largeurMin = 0;
    if (m_misEnPage && largeurMax == d->largeurMax && largeurMin == d->largeurMin) return;

    const bool borne = !std::isinf(largeurMax);
    const bool ellipse = m_options.debordement == Debordement::ellipse;
    const bool retour = borne && (m_options.retourLigne || ellipse);
    const double coupure = retour ? largeurMax : sansLimite;
    const int max = m_options.lignesMax ? std::max(1, *m_options.lignesMax)
                    : ellipse           ? 1
                                        : std::numeric_limits<int>::max();

    // Lines that fit unbroken fit as well in any wider box: only their alignment changes.
    const bool memesLignes = m_misEnPage && !d->coupureDouce && !d->reste && d->coupure < 0 &&
                             largeurMin == d->largeurMin && largeurMax >= d->plusLongue &&
                             retour == (!std::isinf(d->largeurMax) && (m_options.retourLigne || ellipse));
    d->largeurMax = largeurMax;
    d->largeurMin = largeurMin;
    m_misEnPage = true;
    const QTextOption option = d->optionTexte(m_options, retour);

    if (!memesLignes) {
        ++m_nombreMisesEnPage;
        d->coupureDemandee = coupure;
        d->maxDemande = max;
        d->optionDemandee = option;
        d->figeeActive = false;
        d->partagee.reset();
        if (d->figeable && d->cle.isEmpty()) d->cle = cleFigee(d->texteQt, d->runs);
        if (d->figeable && !d->figee) {
            if (std::shared_ptr<LigneFigee>* f = lignesFigees().object(d->cle)) d->figee = *f;
        }
        // Justified lines are stretched when drawn: only their last line could be shared.
        const bool lignesPartageables =
            d->figeable && retour && m_options.alignement != AlignementTexte::justifie;
        // A shared line serves every width at which its text is known to stay on one line, unless
        // it must be ellipsized; lines broken at this very width serve this width.
        if (d->figee && coupure >= d->figee->coupureSure &&
            !(ellipse && borne && d->figee->lignes.front().largeur > largeurMax + 1e-6)) {
            d->partagee = d->figee;
        } else if (lignesPartageables) {
            if (std::shared_ptr<LigneFigee>* f =
                    lignesFigees().object(cleLignes(d->cle, coupure, max, ellipse)))
                d->partagee = *f;
        }
        if (d->partagee) {
            d->mise.reset();
            d->texteAffiche = d->texteQt;
            d->runsAffiches = d->runs;
            d->coupure = -1;
            d->reste = d->partagee->reste;
            d->coupureDouce = d->partagee->douce;
            d->figeeActive = true;
        } else {
            // The layout of the whole text is kept between widths: Qt then reuses its shaping.
            if (!d->mise || d->coupure >= 0) {
                d->texteAffiche = d->texteQt;
                d->runsAffiches = d->runs;
                d->coupure = -1;
                d->mise = d->nouvelle(d->texteAffiche, d->runsAffiches, option);
            }
            Pose pose = poserSelonAvances(*d->mise, coupure, max);
            d->reste = pose.reste;
            d->coupureDouce = pose.douce;

            // The ellipsis replaces the end of the last line when text was left or the line overflows.
            const int nLignes = d->mise->lineCount();
            bool ellipser = false;
            if (ellipse && nLignes > 0) {
                const QTextLine derniere = d->mise->lineAt(nLignes - 1);
                ellipser =
                    pose.reste || (borne && largeurVisible(derniere, d->texteAffiche) > largeurMax + 1e-6);
            }
            if (ellipser) {
                const QTextLine derniere = d->mise->lineAt(nLignes - 1);
                const int debutLigne = derniere.textStart();
                const QString complet = d->texteQt;
                const std::unique_ptr<QTextLayout> origine = std::move(d->mise);
                const QTextLine ligne = origine->lineAt(nLignes - 1);
                auto runA = [&](int k) -> const RunResolu& {
                    for (const RunResolu& r : d->runs)
                        if (k >= r.debut && k < r.fin) return r;
                    return d->runs.empty() ? d->racine : d->runs.back();
                };
                // The first guess: the widest start of the line that leaves room for the ellipsis.
                int k = finSansSeparateur(ligne, complet);
                const RunResolu& styleFin = runA(std::max(debutLigne, k - 1));
                const std::vector<RunResolu> runPoints{RunResolu{0, 1, styleFin.style, {}, styleFin.face}};
                QTextLayout mesure(
                    QString(points),
                    Polices::police(styleFin.style.famille, styleFin.style.graisse, styleFin.style.taille));
                mesure.setTextOption(option);
                mesure.setFormats(formatsPour(QString(points), runPoints));
                const double place = (borne ? largeurMax : sansLimite) - plusLargeLigne(mesure, sansLimite);
                const double x0 = ligne.cursorToX(debutLigne);
                while (k > debutLigne && std::abs(ligne.cursorToX(k) - x0) > place + 1e-6)
                    k = origine->previousCursorPosition(k);
                for (int essai = 0; essai < 64; ++essai) {
                    int fin = k;
                    while (fin > debutLigne && estEspaceFinal(complet.at(fin - 1)))
                        --fin;
                    d->coupure = fin;
                    d->texteAffiche = complet.left(fin) + points;
                    d->runsAffiches.clear();
                    for (const RunResolu& r : d->runs) {
                        if (r.debut >= fin) break;
                        RunResolu coupe = r;
                        coupe.fin = std::min(r.fin, fin);
                        d->runsAffiches.push_back(coupe);
                    }
                    RunResolu pointe = runA(fin > 0 ? fin - 1 : 0);
                    pointe.debut = fin;
                    pointe.fin = fin + 1;
                    d->runsAffiches.push_back(pointe);
                    d->mise = d->nouvelle(d->texteAffiche, d->runsAffiches, option);
                    pose = poserSelonAvances(*d->mise, coupure, max);
                    const int n = d->mise->lineCount();
                    const bool tient =
                        !pose.reste && n <= max &&
                        (!borne || n == 0 ||
                         largeurVisible(d->mise->lineAt(n - 1), d->texteAffiche) <= largeurMax + 1e-6);
                    if (tient || k <= debutLigne) break;
                    k = origine->previousCursorPosition(k);
                }
                d->coupureDouce = pose.douce;
            }
            // The lines are still at x = 0: their glyphs can be shared.
            auto geler = [&] {
                auto f = std::make_shared<LigneFigee>();
                f->douce = d->coupureDouce;
                f->reste = d->reste;
                for (int i = 0; i < d->mise->lineCount(); ++i) {
                    const QTextLine ligne = d->mise->lineAt(i);
                    f->lignes.push_back({ligne.textStart(), ligne.textStart() + ligne.textLength(),
                                         largeurVisible(ligne, d->texteQt), ligne.ascent()});
                }
                return f;
            };
            const int nPosees = d->mise->lineCount();
            if (d->figeable && d->coupure < 0 && !d->reste && nPosees == 1) {
                if (!d->figee) {
                    auto f = geler();
                    f->coupureSure = coupure;
                    d->figee = f;
                    lignesFigees().insert(d->cle, new std::shared_ptr<LigneFigee>(std::move(f)));
                } else {
                    d->figee->coupureSure = std::min(d->figee->coupureSure, coupure);
                }
                d->partagee = d->figee;
                d->figeeActive = true;
            } else if (lignesPartageables && d->coupure < 0 && nPosees > 0) {
                d->partagee = geler();
                d->partagee->coupureSure = std::numeric_limits<double>::infinity();
                lignesFigees().insert(cleLignes(d->cle, coupure, max, ellipse),
                                      new std::shared_ptr<LigneFigee>(d->partagee));
                d->figeeActive = true;
            }
        }
        d->depasse = d->reste || d->coupure >= 0;

        // Line boxes, stacked from the top.
        const QString& t = d->texteAffiche;
        d->lignes.clear();
        double haut = 0;
        d->plusLongue = 0;
        const int nLignes = d->figeeActive ? int(d->partagee->lignes.size()) : d->mise->lineCount();
        for (int i = 0; i < nLignes; ++i) {
            MetriqueLigne m;
            m.numero = i;
            if (d->figeeActive) {
                m.debut = d->partagee->lignes[i].debut;
                m.fin = d->partagee->lignes[i].fin;
            } else {
                const QTextLine ligne = d->mise->lineAt(i);
                m.debut = ligne.textStart();
                m.fin = m.debut + ligne.textLength();
            }
            m.finDure = m.fin >= t.size() || estSeparateur(t.at(m.fin - 1));
            BoiteLigne b;
            bool trouve = false;
            const int finRuns = std::max(m.fin, m.debut + 1);
            for (const RunResolu& r : d->runsAffiches) {
                if (r.fin <= m.debut) continue;
                if (r.debut >= finRuns) break;
                b.montee = trouve ? std::max(b.montee, r.boite.montee) : r.boite.montee;
                b.descente = trouve ? std::max(b.descente, r.boite.descente) : r.boite.descente;
                trouve = true;
            }
            if (!trouve) b = d->runsAffiches.empty() ? d->racine.boite : d->runsAffiches.back().boite;
            if (d->strut) {
                if (d->strutForce) {
                    b = *d->strut;
                } else {
                    b.montee = std::max(b.montee, d->strut->montee);
                    b.descente = std::max(b.descente, d->strut->descente);
                }
            }
            m.montee = b.montee;
            m.descente = b.descente;
            m.hauteur = b.montee + b.descente;
            m.haut = haut;
            m.ligneDeBase = haut + b.montee;
            m.largeur =
                d->figeeActive ? d->partagee->lignes[i].largeur : largeurVisible(d->mise->lineAt(i), t);
            haut += m.hauteur;
            d->plusLongue = std::max(d->plusLongue, m.largeur);
            d->lignes.push_back(m);
        }
        d->hauteur = haut;
        if (!d->coupureDouce && !d->reste && d->coupure < 0) d->intrinsequeMax = d->plusLongue;
    }

    // The paragraph's width, then each line placed in it.
    double w;
    if (d->coupureDouce)
        w = largeurMax;
    else if (!d->reste && d->coupure < 0)
        w = d->plusLongue;
    else
        w = largeurIntrinsequeMax();
    d->largeur = std::max(largeurMin, std::min(w, largeurMax));

    const bool rtl = m_options.direction == DirectionTexte::droiteGauche;
    double fraction = 0;
    switch (m_options.alignement) {
    case AlignementTexte::gauche:
        fraction = 0;
        break;
    case AlignementTexte::droite:
        fraction = 1;
        break;
    case AlignementTexte::centre:
        fraction = 0.5;
        break;
    case AlignementTexte::justifie:
    case AlignementTexte::debut:
        fraction = rtl ? 1 : 0;
        break;
    case AlignementTexte::fin:
        fraction = rtl ? 0 : 1;
        break;
    }
    d->deborde = d->reste && d->coupure < 0;
    d->traces.reset();
    d->decalagesFiges.assign(d->figeeActive ? d->lignes.size() : 0, QPointF());
    for (MetriqueLigne& m : d->lignes) {
        const bool etiree = m_options.alignement == AlignementTexte::justifie && !rtl && !m.finDure;
        const double libre = d->largeur - m.largeur;
        double x;
        if (etiree)
            x = 0;
        else if (libre < 0)
            x = rtl ? libre : 0; // an overflowing line stays at its start
        else
            x = libre * fraction;
        if (etiree) m.largeur = std::max(m.largeur, std::min(coupure, d->largeur));
        m.gauche = x;
        if (d->mise) {
            QTextLine ligne = d->mise->lineAt(m.numero);
            ligne.setPosition(QPointF(x, m.ligneDeBase - ligne.ascent()));
        }
        if (d->figeeActive)
            d->decalagesFiges[m.numero] =
                QPointF(fixe(x), fixe(m.ligneDeBase - d->partagee->lignes[m.numero].montee));
        if (m.largeur > d->largeur + 1e-6) d->deborde = true;
    }
}

double Paragraphe::largeur() const {
    return m_misEnPage ? d->largeur : 0;
}
double Paragraphe::hauteur() const {
    return m_misEnPage ? d->hauteur : 0;
}
double Paragraphe::ligneLaPlusLongue() const {
    return m_misEnPage ? d->plusLongue : 0;
}
int Paragraphe::nombreLignes() const {
    return m_misEnPage ? int(d->lignes.size()) : 0;
}
const std::vector<MetriqueLigne>& Paragraphe::lignes() const {
    return d->lignes;
}
bool Paragraphe::aDepasseLignesMax() const {
    return m_misEnPage && d->depasse;
}
bool Paragraphe::deborde() const {
    return m_misEnPage && d->deborde;
}

std::optional<int> Paragraphe::coupureEllipse() const {
    if (!m_misEnPage || d->coupure < 0) return std::nullopt;
    return d->coupure;
}

double Paragraphe::premiereLigneDeBase() const {
    return m_misEnPage && !d->lignes.empty() ? d->lignes.front().ligneDeBase : 0;
}

double Paragraphe::derniereLigneDeBase() const {
    return m_misEnPage && !d->lignes.empty() ? d->lignes.back().ligneDeBase : 0;
}

double Paragraphe::largeurIntrinsequeMin() const {
    if (!d->intrinsequeMin) mesurerIntrinseques();
    return *d->intrinsequeMin;
}

double Paragraphe::largeurIntrinsequeMax() const {
    if (!d->intrinsequeMax) mesurerIntrinseques();
    return *d->intrinsequeMax;
}

// Both widths from one unbroken layout: its widest line, and its widest piece between two break
// opportunities (the same rules as the layout's own breaking: none at U+00A0 or U+202F).
void Paragraphe::mesurerIntrinseques() const {
    const QString& t = d->texteQt;
    auto l = d->nouvelle(t, d->runs, d->optionTexte(m_options, false));
    poser(*l, sansLimite, std::numeric_limits<int>::max());
    double max = 0;
    double min = 0;
    QTextBoundaryFinder coupures(QTextBoundaryFinder::Line, t);
    for (int i = 0; i < l->lineCount(); ++i) {
        const QTextLine ligne = l->lineAt(i);
        max = std::max(max, largeurVisible(ligne, t));
        const int fin = finSansSeparateur(ligne, t);
        int debut = ligne.textStart();
        coupures.setPosition(debut);
        while (debut < fin) {
            int suite = int(coupures.toNextBoundary());
            if (suite < 0 || suite > fin) suite = fin;
            int visible = suite;
            while (visible > debut && estEspaceFinal(t.at(visible - 1)))
                --visible;
            min = std::max(min, std::abs(ligne.cursorToX(visible) - ligne.cursorToX(debut)));
            debut = suite;
        }
    }
    d->intrinsequeMin = min;
    d->intrinsequeMax = max;
}

namespace {

// Offset of a position of the shown text that lies in it and before the ellipsis.
int borner(int decalage, int longueur, int coupure) {
    return std::clamp(decalage, 0, coupure >= 0 ? coupure : longueur);
}

} // namespace

std::vector<QRectF> Paragraphe::boitesSelection(int debut, int fin) const {
    std::vector<QRectF> boites;
    if (!m_misEnPage) return boites;
    const QString& t = d->texteAffiche;
    debut = borner(debut, int(t.size()), d->coupure);
    fin = borner(fin, int(t.size()), d->coupure);
    if (debut > fin) std::swap(debut, fin);
    for (const MetriqueLigne& m : d->lignes) {
        const QTextLine ligne = d->disposee().lineAt(m.numero);
        const int a = std::max(debut, m.debut);
        const int b = std::min(fin, finSansSeparateur(ligne, t));
        if (a >= b) continue;
        const double x1 = ligne.cursorToX(a);
        const double x2 = ligne.cursorToX(b);
        boites.emplace_back(std::min(x1, x2), m.haut, std::abs(x2 - x1), m.hauteur);
    }
    return boites;
}

QRectF Paragraphe::curseur(PositionTexte position) const {
    if (!m_misEnPage || d->lignes.empty()) return {};
    const QString& t = d->texteAffiche;
    const int k = borner(position.decalage, int(t.size()), d->coupure);
    const MetriqueLigne* choisie = &d->lignes.back();
    for (const MetriqueLigne& m : d->lignes) {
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
    return {ligne.cursorToX(k), choisie->haut, 0, choisie->hauteur};
}

PositionTexte Paragraphe::positionPour(QPointF point) const {
    if (!m_misEnPage || d->lignes.empty()) return {};
    const QString& t = d->texteAffiche;
    const MetriqueLigne* choisie = &d->lignes.back();
    for (const MetriqueLigne& m : d->lignes) {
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
    const bool finDouce = !choisie->finDure && k == choisie->fin;
    return {k, finDouce ? Affinite::amont : Affinite::aval};
}

PlageTexte Paragraphe::limitesMot(int decalage) const {
    const int n = int(m_plat.size());
    if (n == 0) return {0, 0};
    const int k = std::clamp(decalage, 0, n);
    QTextBoundaryFinder mots(QTextBoundaryFinder::Word, m_plat);
    if (k == n) {
        mots.setPosition(n);
        const int debut = mots.toPreviousBoundary();
        return {std::max(0, debut), n};
    }
    mots.setPosition(k);
    int debut = k;
    if (!mots.isAtBoundary()) debut = std::max(0, int(mots.toPreviousBoundary()));
    mots.setPosition(k);
    const int fin = int(mots.toNextBoundary());
    return {debut, fin < 0 ? n : fin};
}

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
    // QTextLayout::draw keeps the origin to 1/64 px, dropping the rest toward zero, before it adds
    // the glyph offsets and maps them to the device: the runs are placed from the same origin so
    // that every glyph lands on the subpixel it would have had there.
    const QPointF fixee(fixe(origine.x()), fixe(origine.y()));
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

void Paragraphe::oublierLignesPartagees() {
    lignesFigees().clear();
}

} // namespace moteur
