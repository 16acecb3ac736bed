/*
 * Lays out a styled paragraph with QTextLayout: construction flattens the spans into resolved runs
 * plus a root run, and mettreEnPage breaks lines at a width, caps their count, ellipsizes the last
 * line, stacks line boxes from run and strut metrics, and places each line by its alignment. Work
 * is skipped when the widths are unchanged, or when unbroken lines still fit a wider box. Results
 * of texts marked figeable are frozen into shared LigneFigee records in lignesFigees, so other
 * paragraphs with the same key reuse their lines without a layout of their own. The accessors
 * answer zero until the first layout, and intrinsic widths are measured lazily.
 */
#include "moteur/texte/paragraphe.h"

#include "moteur/texte/formats_texte.h"
#include "moteur/texte/paragraphe_donnees.h"
#include "moteur/texte/polices.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace moteur {

using namespace paragraphe_interne;

Paragraphe::Paragraphe(SpanTexte texte, OptionsParagraphe options, StyleTexte base)
    : m_texte(std::move(texte)), m_options(std::move(options)), m_base(std::move(base)),
      d(std::make_unique<Donnees>()) {
    m_plat = m_texte.textePlat();
    d->texteQt = m_plat;
    // A newline becomes U+2028 so Qt breaks there inside one layout and estSeparateur marks the
    // hard line end; one character replaces one, so offsets are unchanged.
    d->texteQt.replace(QLatin1Char('\n'), QChar::LineSeparator);
    for (const RunTexte& r : aplatir(m_texte, m_base))
        d->runs.push_back(resoudreRun(r.debut, r.fin, r.style));
    // The root run covers no text; it gives the style and line box used when the text or a line
    // has no run.
    d->racine = resoudreRun(0, 0, m_base.fusionner(m_texte.style));
    d->figeable = figeable(d->texteQt, m_options);
    if (m_options.strut) {
        const Strut& s = *m_options.strut;
        const StyleResolu& r = d->racine.style;
        const QString famille = Polices::resoudre(s.famille.value_or(r.famille));
        // A strut size is rounded to an integer of at least 1: 0.4 gives 1 and 13.6 gives 14.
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
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(largeurMax >= 0)) largeurMax = 0; // NaN too
    // An infinite minimum is zeroed as well, since no box could be that wide.
    if (!(largeurMin >= 0) || std::isinf(largeurMin)) largeurMin = 0;
    if (m_misEnPage && largeurMax == d->largeurMax && largeurMin == d->largeurMin) return;

    const bool borne = !std::isinf(largeurMax);
    const bool ellipse = m_options.debordement == Debordement::ellipse;
    const bool retour = borne && (m_options.retourLigne || ellipse);
    const double coupure = retour ? largeurMax : sansLimite;
    // An explicit line limit is at least 1; ellipsis without one means a single line; otherwise
    // there is no limit.
    const int max = m_options.lignesMax ? std::max(1, *m_options.lignesMax)
                    : ellipse           ? 1
                                        : std::numeric_limits<int>::max();

    // Lines that fit unbroken fit as well in any wider box: only their alignment changes.
    const bool memesLignes = m_misEnPage && !d->coupureDouce && !d->reste && d->coupure < 0 &&
                             largeurMin == d->largeurMin && largeurMax >= d->plusLongue &&
                             retour == (!std::isinf(d->largeurMax) && (m_options.retourLigne || ellipse));
    // The widths are stored only after memesLignes has compared them with the previous ones.
    d->largeurMax = largeurMax;
    d->largeurMin = largeurMin;
    m_misEnPage = true;
    const QTextOption option = d->optionTexte(m_options, retour);

    // When memesLignes holds, only the width and placement pass below runs.
    if (!memesLignes) {
        ++m_nombreMisesEnPage;
        d->coupureDemandee = coupure;
        d->maxDemande = max;
        d->optionDemandee = option;
        d->figeeActive = false;
        d->partagee.reset();
        // The key is computed once per paragraph, and only for figeable text.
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
            // A frozen single line is reused at any break width not below coupureSure, the
            // narrowest width it has stayed whole at, unless an ellipsis is due because it is
            // wider than the box; with coupureSure 120, width 150 reuses it and 100 lays out
            // afresh.
            d->partagee = d->figee;
        } else if (lignesPartageables) {
            // Broken lines are looked up under a key that also holds the exact break width, line
            // count and ellipsis flag.
            if (std::shared_ptr<LigneFigee>* f =
                    lignesFigees().object(cleLignes(d->cle, coupure, max, ellipse)))
                d->partagee = *f;
        }
        if (d->partagee) {
            // No layout is kept: line offsets and widths come from the shared record.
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
                // The layout is rebuilt only when absent or when it holds an ellipsized text;
                // otherwise the same full-text layout is broken again at the new width.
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
            // The last line is ellipsized when text is left over or when it is wider than the box.
            if (ellipse && nLignes > 0) {
                const QTextLine derniere = d->mise->lineAt(nLignes - 1);
                ellipser =
                    pose.reste || (borne && largeurVisible(derniere, d->texteAffiche) > largeurMax + 1e-6);
            }
            if (ellipser) {
                const QTextLine derniere = d->mise->lineAt(nLignes - 1);
                const int debutLigne = derniere.textStart();
                const QString complet = d->texteQt;
                // The full-text layout is moved out so it still gives cursor positions in the full
                // text while mise is replaced by trial layouts.
                const std::unique_ptr<QTextLayout> origine = std::move(d->mise);
                const QTextLine ligne = origine->lineAt(nLignes - 1);
                auto runA = [&](int k) -> const RunResolu& {
                    for (const RunResolu& r : d->runs)
                        if (k >= r.debut && k < r.fin) return r;
                    // An offset past every run takes the last run, or the root run when there are
                    // none.
                    return d->runs.empty() ? d->racine : d->runs.back();
                };
                // The first guess: the widest start of the line that leaves room for the ellipsis.
                int k = finSansSeparateur(ligne, complet);
                // The ellipsis takes the style of the character before the first guess, never one
                // before the line's start.
                const RunResolu& styleFin = runA(std::max(debutLigne, k - 1));
                const std::vector<RunResolu> runPoints{RunResolu{0, 1, styleFin.style, {}, styleFin.face}};
                QTextLayout mesure(
                    QString(points),
                    Polices::police(styleFin.style.famille, styleFin.style.graisse, styleFin.style.taille));
                mesure.setTextOption(option);
                mesure.setFormats(formatsPour(QString(points), runPoints));
                // The room left for text is the box width minus the ellipsis width: a box of 200
                // and an ellipsis of 12 leave 188.
                const double place = (borne ? largeurMax : sansLimite) - plusLargeLigne(mesure, sansLimite);
                const double x0 = ligne.cursorToX(debutLigne);
                // Steps back one cursor position at a time, so a cut never splits a grapheme.
                while (k > debutLigne && std::abs(ligne.cursorToX(k) - x0) > place + 1e-6)
                    k = origine->previousCursorPosition(k);
                // At most 64 trials: each builds the cut text with its ellipsis, lays it out again
                // and checks it; one that does not fit steps back one cursor position.
                for (int essai = 0; essai < 64; ++essai) {
                    int fin = k;
                    // Trailing spaces before the cut are dropped, so "abc  " is shown as "abc"
                    // followed by the ellipsis.
                    while (fin > debutLigne && estEspaceFinal(complet.at(fin - 1)))
                        --fin;
                    d->coupure = fin;
                    d->texteAffiche = complet.left(fin) + points;
                    d->runsAffiches.clear();
                    for (const RunResolu& r : d->runs) {
                        // Runs are in text order, so the first run starting at the cut ends the
                        // copy; a run straddling it is shortened.
                        if (r.debut >= fin) break;
                        RunResolu coupe = r;
                        coupe.fin = std::min(r.fin, fin);
                        d->runsAffiches.push_back(coupe);
                    }
                    // The ellipsis character gets its own run [fin, fin + 1) in the style of the
                    // character before the cut, or of the first character when the cut is at 0.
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
                    // Stops once the text fits, or when the cut has reached the line's start.
                    if (tient || k <= debutLigne) break;
                    k = origine->previousCursorPosition(k);
                }
                d->coupureDouce = pose.douce;
            }
            // The lines are still at x = 0: their glyphs can be shared.
            auto geler = [&] {
                // Each line's offsets, visible width and ascent are recorded while its position is
                // still at x = 0.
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
            // A single unbroken line, not ellipsized and with nothing left over, is frozen under
            // the text's own key; a record that exists already only lowers its coupureSure.
            if (d->figeable && d->coupure < 0 && !d->reste && nPosees == 1) {
                if (!d->figee) {
                    auto f = geler();
                    f->coupureSure = coupure;
                    d->figee = f;
                    lignesFigees().insert(d->cle, new std::shared_ptr<LigneFigee>(std::move(f)));
                } else {
                    // Laid out whole at 150 and later at 130, the line is known to stay whole down
                    // to 130.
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
        // The line limit counts as passed when text was left over or an ellipsis was placed.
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
            // A line ends hard when it reaches the text's end or its last character is a line or
            // paragraph separator.
            m.finDure = m.fin >= t.size() || estSeparateur(t.at(m.fin - 1));
            BoiteLigne b;
            bool trouve = false;
            // At least one character is looked at, so an empty line still takes the box of the run
            // at its start.
            const int finRuns = std::max(m.fin, m.debut + 1);
            for (const RunResolu& r : d->runsAffiches) {
                // A line's box takes the largest ascent and the largest descent among the runs it
                // overlaps: boxes (10, 3) and (12, 2) give 12 and 3, a height of 15.
                if (r.fin <= m.debut) continue;
                if (r.debut >= finRuns) break;
                b.montee = trouve ? std::max(b.montee, r.boite.montee) : r.boite.montee;
                b.descente = trouve ? std::max(b.descente, r.boite.descente) : r.boite.descente;
                trouve = true;
            }
            if (!trouve) b = d->runsAffiches.empty() ? d->racine.boite : d->runsAffiches.back().boite;
            if (d->strut) {
                // A forced strut replaces the runs' box; otherwise the strut only sets a minimum
                // ascent and descent.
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
        // An unbroken, unellipsized layout gives the max intrinsic width for free.
        if (!d->coupureDouce && !d->reste && d->coupure < 0) d->intrinsequeMax = d->plusLongue;
    }

    // The paragraph's width, then each line placed in it.
    double w;
    // A soft break takes the full width; lines that fit whole take the longest; otherwise the max
    // intrinsic width. The result is clamped, so a longest line of 80 with a minimum of 100 and a
    // maximum of 300 gives 100.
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
    d->encre.reset();
    d->decalagesFiges.assign(d->figeeActive ? d->lignes.size() : 0, QPointF());
    for (MetriqueLigne& m : d->lignes) {
        // Justified left-to-right lines that do not end hard start at 0 and are stretched when
        // drawn.
        const bool etiree = m_options.alignement == AlignementTexte::justifie && !rtl && !m.finDure;
        const double libre = d->largeur - m.largeur;
        double x;
        if (etiree)
            x = 0;
        else if (libre < 0)
            x = rtl ? libre : 0; // an overflowing line stays at its start
        else
            x = libre * fraction;
        // A stretched line spans the break width, never past the paragraph's width.
        if (etiree) m.largeur = std::max(m.largeur, std::min(coupure, d->largeur));
        m.gauche = x;
        if (d->mise) {
            QTextLine ligne = d->mise->lineAt(m.numero);
            // The line's top is its baseline minus Qt's ascent for it, so its baseline falls on
            // the stacked ligneDeBase whatever the box's ascent.
            ligne.setPosition(QPointF(x, m.ligneDeBase - ligne.ascent()));
        }
        // Shared lines get their offsets as values passed through fixe, since they have no layout
        // to move.
        if (d->figeeActive)
            d->decalagesFiges[m.numero] =
                QPointF(fixe(x), fixe(m.ligneDeBase - d->partagee->lignes[m.numero].montee));
        // Any line wider than the paragraph marks it as overflowing.
        if (m.largeur > d->largeur + 1e-6) d->deborde = true;
    }
}

// Until mettreEnPage has run, each size accessor here answers 0.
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
    // An offset is given only when the text was cut for an ellipsis.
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
    // One measuring pass fills both intrinsic widths.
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
    // One layout of the full text, never wrapped and with no line limit.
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
        // Each piece between break opportunities is measured without its trailing spaces: "hello
        // world" gives the larger of the widths of "hello" and "world".
        while (debut < fin) {
            int suite = int(coupures.toNextBoundary());
            if (suite < 0 || suite > fin) suite = fin;
            int visible = suite;
            while (visible > debut && estEspaceFinal(t.at(visible - 1)))
                --visible;
            // The absolute difference makes right-to-left pieces, whose x decreases, measure
            // positive.
            min = std::max(min, std::abs(ligne.cursorToX(visible) - ligne.cursorToX(debut)));
            debut = suite;
        }
    }
    d->intrinsequeMin = min;
    d->intrinsequeMax = max;
}

} // namespace moteur
