/*
 * Implements the state behind TexteEditable. It mirrors the caller's ControleurTexte into a
 * RenduEditable leaf and turns keys, input-method events, taps and drags into new ValeurEdition
 * values. It keeps the focus node, the gesture manager and the controller wired through listeners,
 * each paired with a Garde. Every edit goes through definir, which runs the filters when the text
 * changed, writes the controller and then calls surChange. The controller's listener then
 * rebuilds, restarts the blink and tells the focus manager. initialiser must run before any event,
 * because every handler reads the controller and focus it connects.
 */
#include "moteur/saisie/editable.h"

#include "moteur/elements/noeud_rendu.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/execution/minuterie.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/gestes/reconnaisseurs.h"
#include "moteur/saisie/focus_elements.h"
#include "moteur/saisie/rendu_editable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QTextBoundaryFinder>

namespace moteur {

namespace {

// Leaf that passes the value and appearance to its render box. On creation and on every update it
// writes the box's address into *sortie, which is how the state gets m_rendu for hit tests and
// caret geometry.
class ElementEditable : public ElementRenduFeuille {
public:
    ElementEditable(ValeurEdition v, ApparenceEditable a, bool visible, RenduEditable** sortie)
        : valeur(std::move(v)), apparence(std::move(a)), visible(visible), sortie(sortie) {}
    std::unique_ptr<RenduBoite> creerRendu() const override {
        auto r = std::make_unique<RenduEditable>();
        *sortie = r.get();
        return r;
    }
    void mettreAJourRendu(RenduBoite& r) const override {
        auto& e = static_cast<RenduEditable&>(r);
        *sortie = &e;
        e.definir(valeur, apparence);
        e.definirCurseurVisible(visible);
    }
    ValeurEdition valeur;
    ApparenceEditable apparence;
    bool visible;
    RenduEditable** sortie;
};

// Only single-chord bindings count. The keypad modifier is dropped first, so keypad keys match the
// same as main keys.
bool correspond(const EvenementTouche& e, QKeySequence::StandardKey k) {
    const QKeyCombination c(e.modificateurs & ~Qt::KeypadModifier, Qt::Key(e.touche));
    for (const QKeySequence& s : QKeySequence::keyBindings(k))
        if (s.count() == 1 && s[0] == c) return true;
    return false;
}

// The combining mark of a dead key, none for other keys.
QChar marqueMorte(int touche) {
    switch (touche) {
    case Qt::Key_Dead_Grave:
        return QChar(0x0300);
    case Qt::Key_Dead_Acute:
        return QChar(0x0301);
    case Qt::Key_Dead_Circumflex:
        return QChar(0x0302);
    case Qt::Key_Dead_Tilde:
        return QChar(0x0303);
    case Qt::Key_Dead_Diaeresis:
        return QChar(0x0308);
    case Qt::Key_Dead_Cedilla:
        return QChar(0x0327);
    default:
        return QChar();
    }
}

// True for key codes from Key_Dead_Grave up to the fixed upper bound; such a key only stores a
// pending mark and types nothing.
bool toucheMorte(int t) {
    return t >= Qt::Key_Dead_Grave && t <= 0x0100127f;
}

// Acts as the input client of its focus node and the target of its Ecouteur, and owns the tap and
// drag recognizers.
class EtatEditable : public StateDe<TexteEditable>, public ClientSaisie, public CibleEcouteur {
public:
    void initialiser() override {
        // The press position is kept in m_bas because the tap callback carries none; tape and
        // glisser both measure from it.
        m_tape.surBas = [this](Decalage p) { m_bas = p; };
        m_tape.surTape = [this] { tape(); };
        // A drag selects from where the pointer went down to where it is: sideways on one line, and
        // also across lines in a multi-line text.
        for (ReconnaisseurGlissement* r : {&m_horizontal, &m_vertical}) {
            r->surMiseAJour = [this](Decalage, Decalage global) { glisser(global); };
            r->surFin = r->surAnnulation = [this] { m_glisse = false; };
        }
        m_controleur = element().controleur;
        // Each listener is paired with a guard, so unhooking is skipped once the controller is
        // already gone.
        m_gardeControleur = m_controleur->garde();
        m_ecouteControleur = m_controleur->ecouter([this] { surControleur(); });
        brancherFocus();
        // Outside taps are watched only when an inherited focus node has a manager; otherwise
        // pointeurBas is never registered.
        if (NoeudFocus* h = FocusHerite::de(contexte()); h && h->gestionnaire()) {
            m_gestionnaire = h->gestionnaire();
            m_gardeGestionnaire = m_gestionnaire->garde();
            m_ecoutePointeur =
                m_gestionnaire->ecouterPointeurBas([this](const EvenementPointeur& e) { pointeurBas(e); });
        }
    }

    void elementMisAJour(const Element& a) override {
        const auto& ancien = static_cast<const TexteEditable&>(a);
        // A new focus node means unhooking the old one (listener and client) and hooking the new
        // one, which also resets m_avaitFocus.
        if (ancien.focus != element().focus) {
            debrancherFocus();
            brancherFocus();
        }
        if (ancien.controleur != element().controleur) {
            if (m_gardeControleur) m_controleur->nePlusEcouter(m_ecouteControleur);
            m_controleur = element().controleur;
            m_gardeControleur = m_controleur->garde();
            m_ecouteControleur = m_controleur->ecouter([this] { surControleur(); });
        }
        // Props such as the mask or keyboard kind may have changed, so a focused field asks the
        // manager to signal an input change.
        if (aLeFocus()) signaler();
    }

    void liberer() override {
        m_clignotement.annuler();
        if (m_gardeControleur) m_controleur->nePlusEcouter(m_ecouteControleur);
        debrancherFocus();
        if (m_gardeGestionnaire) m_gestionnaire->nePlusEcouterPointeurBas(m_ecoutePointeur);
        m_rendu = nullptr;
    }

    PtrElement construire(Contexte& ctx) override {
        const TexteEditable& e = element();
        ApparenceEditable a;
        a.style = StyleTexteDefaut::de(ctx).fusionner(e.style);
        a.alignement = e.alignement;
        a.multiligne = e.multiligne;
        // Example: lignesMin 3 with lignesMax 2 gives 3 and 3; lignesMax 0 stays 0 and means no
        // limit.
        a.lignesMin = std::max(1, e.lignesMin);
        a.lignesMax = e.lignesMax > 0 ? std::max(a.lignesMin, e.lignesMax) : 0;
        a.masque = e.masque;
        a.focalise = aLeFocus();
        a.couleurCurseur = e.couleurCurseur;
        a.couleurSelection = e.couleurSelection;
        a.largeurCurseur = e.largeurCurseur;
        // Passing &m_rendu lets the leaf write back the render box it creates or updates.
        auto editable = cree<ElementEditable>(valeur(), a, m_visible, &m_rendu);
        // Pointer downs on the leaf reach surPointeurBas through this Ecouteur, whose target is
        // this state.
        auto d = cree<Ecouteur>(this, Comportement::opaque, editable);
        auto f = std::make_shared<Focus>(d, e.focus);
        f->autofocus = e.autofocus;
        return f;
    }

    void surPointeurBas(const EvenementPointeur& e, GestionnaireGestes& g, RenduBoite* boite) override {
        m_tape.ajouterPointeur(e, g, boite);
        m_horizontal.ajouterPointeur(e, g, boite);
        // A single-line field only tracks sideways drags.
        if (element().multiligne) m_vertical.ajouterPointeur(e, g, boite);
    }

    // ---- Keys
    bool touche(const EvenementTouche& e) override {
        // The value is copied once, and every branch builds its edit from this snapshot.
        const ValeurEdition v = valeur();
        const bool shift = e.modificateurs & Qt::ShiftModifier;
        const bool ctrl = e.modificateurs & Qt::ControlModifier;
        const int n = int(v.texte.size());
        // Moves the caret to pos. Without Shift the anchor follows and the selection collapses;
        // with Shift the anchor stays and the selection grows. The text is unchanged, so filters
        // don't run.
        auto aller = [&](int pos) {
            ValeurEdition w = v;
            w.extremite = pos;
            if (!shift) w.base = pos;
            definir(w, false);
            return true;
        };
        // Tested before the shortcuts, so a dead key never triggers one; its mark waits in m_morte
        // for the next printable key.
        if (toucheMorte(e.touche)) {
            m_morte = marqueMorte(e.touche);
            return true;
        }
        if (correspond(e, QKeySequence::SelectAll)) {
            ValeurEdition w = v;
            w.base = 0;
            w.extremite = n;
            definir(w, false);
            return true;
        }
        if (correspond(e, QKeySequence::Copy)) {
            copier();
            return true;
        }
        if (correspond(e, QKeySequence::Cut)) {
            // The text is deleted only if copying succeeded, so a masked field, an empty selection
            // or a missing application leaves it unchanged.
            if (!element().masque && copier()) remplacerSelection({});
            return true;
        }
        if (correspond(e, QKeySequence::Paste)) {
            if (qGuiApp) {
                QString t = QGuiApplication::clipboard()->text();
                // A single-line field turns line breaks into spaces. CRLF is replaced first so
                // that it becomes one space, not two.
                if (!element().multiligne)
                    t.replace(QLatin1String("\r\n"), QLatin1String(" "))
                        .replace(u'\n', u' ')
                        .replace(u'\r', u' ');
                remplacerSelection(t);
            }
            return true;
        }
        switch (e.touche) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool droite = e.touche == Qt::Key_Right;
            // With a selection and no Shift, Left and Right collapse it to its start or end.
            // Example: selection 2..5 with Right gives caret 5.
            if (!v.reduite() && !shift) return aller(droite ? v.fin() : v.debut());
            return aller(ctrl ? mot(v.extremite, droite) : graphe(v.extremite, droite));
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Returning false leaves the key unhandled when the field has one line or no render
            // box yet.
            if (!element().multiligne || !m_rendu) return false;
            const int sens = e.touche == Qt::Key_Up ? -1 : 1;
            const auto p = m_rendu->ligneVoisine(v.extremite, sens);
            // When there is no line in that direction, Up goes to offset 0 and Down goes to the
            // end of the text.
            return aller(p ? *p : (sens < 0 ? 0 : n));
        }
        case Qt::Key_Home:
        case Qt::Key_End: {
            const bool fin = e.touche == Qt::Key_End;
            // With Ctrl, on a single line, or with no layout yet, Home and End go to the ends of
            // the whole text; otherwise they go to the ends of the caret's line.
            if (ctrl || !element().multiligne || !m_rendu) return aller(fin ? n : 0);
            const PlageTexte l = m_rendu->limitesLigne(v.extremite);
            return aller(fin ? l.fin : l.debut);
        }
        case Qt::Key_Backspace:
        case Qt::Key_Delete: {
            // A selection is deleted whole, whatever the key and whether or not Ctrl is held.
            if (!v.reduite()) {
                remplacerSelection({});
                return true;
            }
            const bool avant = e.touche == Qt::Key_Delete;
            const int autre = ctrl ? mot(v.extremite, avant) : graphe(v.extremite, avant);
            // At the edge of the text there is nothing to delete, but the key is still consumed.
            if (autre == v.extremite) return true;
            ValeurEdition w = v;
            // Example: caret 4 with a one-grapheme Backspace gives autre 3, which removes [3,4)
            // and leaves the caret at 3.
            w.base = std::min(autre, v.extremite);
            w.extremite = std::max(autre, v.extremite);
            w.texte.remove(w.base, w.extremite - w.base);
            w.extremite = w.base;
            definir(w, true);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (element().multiligne) {
                remplacerSelection(QStringLiteral("\n"));
                return true;
            }
            // A held Enter on a single line submits only once; its repeats are swallowed.
            if (e.repetition) return true;
            valider();
            return true;
        default:
            break;
        }
        // Chords with Control or Meta type nothing, and the first character must be printable.
        if (!e.texte.isEmpty() && !(e.modificateurs & (Qt::ControlModifier | Qt::MetaModifier)) &&
            e.texte[0].isPrint()) {
            QString t = e.texte;
            if (!m_morte.isNull()) {
                // The base character and the pending mark are composed in NFC. If that yields one
                // code point it is typed; otherwise the lone mark is inserted before the typed
                // text. Either way the mark is used only once.
                const QString compose = (t + m_morte).normalized(QString::NormalizationForm_C);
                t = nombreCaracteres(compose) == 1 ? compose : QString(m_morte) + t;
                m_morte = QChar();
            }
            remplacerSelection(t);
            return true;
        }
        return false;
    }

    // ---- Input method
    void methodeSaisie(const QInputMethodEvent& e) override {
        ValeurEdition v = valeur();
        // A commit or a replacement changes the text. A preedit-only event keeps the text as it is
        // and skips the filters.
        const bool texteChange = !e.commitString().isEmpty() || e.replacementLength() > 0;
        if (texteChange) {
            // The replacement range is relative to the caret and clamped to the text. Example:
            // caret 5, start -2, length 2 replaces [3,5). With no range given, the commit replaces
            // the current selection.
            if (e.replacementLength() > 0 || e.replacementStart() != 0) {
                const int debut = std::clamp(v.extremite + e.replacementStart(), 0, int(v.texte.size()));
                const int fin = std::clamp(debut + e.replacementLength(), debut, int(v.texte.size()));
                v.base = debut;
                v.extremite = fin;
            }
            const QString c = e.commitString();
            v.texte.replace(v.debut(), v.fin() - v.debut(), c);
            v.extremite = v.base = v.debut() + int(c.size());
        }
        // The preedit is replaced on every event, so an empty preedit string clears it.
        v.preedit = e.preeditString();
        // Any input-method event cancels a pending dead key.
        m_morte = QChar();
        definir(v, texteChange);
    }

    QVariant requeteSaisie(Qt::InputMethodQuery q) const override {
        const ValeurEdition& v = valeur();
        const TexteEditable& e = element();
        switch (q) {
        case Qt::ImHints: {
            // A multi-line field that asks for plain text gets the multi-line hints; a masked
            // field also adds the hidden, sensitive, no-prediction and no-auto-uppercase hints.
            Qt::InputMethodHints h = indicesClavier(
                e.multiligne && e.clavier == TypeClavier::texte ? TypeClavier::multiligne : e.clavier);
            if (e.masque)
                h |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                     Qt::ImhNoAutoUppercase;
            return int(h);
        }
        case Qt::ImCursorRectangle: {
            // Without an attached box the answer is an empty rectangle; otherwise the caret box is
            // mapped through transformationVers with a null target.
            if (!m_rendu || !m_rendu->attache()) return QRectF();
            const Rect r = m_rendu->rectCurseur();
            return m_rendu->transformationVers(nullptr).mapRect(QRectF(r.x, r.y, r.largeur, r.hauteur));
        }
        case Qt::ImSurroundingText:
            // A masked field keeps its text and selection from the input method but still reports
            // their offsets.
            return e.masque ? QString() : v.texte;
        case Qt::ImCursorPosition:
            return v.extremite;
        case Qt::ImAnchorPosition:
            return v.base;
        case Qt::ImCurrentSelection:
            return e.masque ? QString() : v.texte.mid(v.debut(), v.fin() - v.debut());
        case Qt::ImEnterKeyType:
            return int(e.multiligne ? Qt::EnterKeyReturn : Qt::EnterKeyDone);
        default:
            return {};
        }
    }

private:
    const ValeurEdition& valeur() const { return m_controleur->valeur(); }
    // The guard is tested first, so once the node is gone, or after unhooking clears the guard,
    // the field counts as unfocused.
    bool aLeFocus() const { return m_gardeFocus && m_focus->aLeFocus(); }

    void brancherFocus() {
        m_focus = element().focus;
        m_gardeFocus = m_focus->garde();
        // m_avaitFocus starts from the node's current state, so surFocus reacts only to later
        // transitions.
        m_focus->definirClient(this);
        m_ecouteFocus = m_focus->ecouter([this] { surFocus(); });
        m_avaitFocus = m_focus->aLeFocus();
    }
    void debrancherFocus() {
        if (!m_gardeFocus) return;
        m_focus->nePlusEcouter(m_ecouteFocus);
        // The client is cleared only if it is still this state, so another input that took over
        // the node keeps it.
        if (m_focus->client() == this) m_focus->definirClient(nullptr);
        m_gardeFocus = {};
    }

    void surFocus() {
        const bool a = m_focus->aLeFocus();
        // Focus listeners may fire without any change; only a real transition is handled.
        if (a == m_avaitFocus) return;
        m_avaitFocus = a;
        m_morte = QChar();
        if (a)
            relancerClignotement();
        else {
            m_clignotement.annuler();
            // A composition left unfinished is dropped with the focus.
            if (!valeur().preedit.isEmpty()) {
                ValeurEdition v = valeur();
                v.preedit.clear();
                // This write calls surControleur, which sees that focus is already lost and only
                // rebuilds.
                m_controleur->definirValeur(v);
            }
        }
        modifier();
    }

    void surControleur() {
        if (aLeFocus()) {
            relancerClignotement();
            signaler();
        }
        modifier();
    }

    void signaler() {
        if (m_gardeFocus && m_focus->aLeFocus() && m_focus->gestionnaire())
            m_focus->gestionnaire()->signalerChangementSaisie();
    }

    void relancerClignotement() {
        // The caret is shown at once, and a new timer stored in m_clignotement then flips it every
        // demiPeriodeCurseur.
        m_visible = true;
        if (m_rendu) m_rendu->definirCurseurVisible(true);
        m_clignotement = Minuterie(
            demiPeriodeCurseur,
            [this] {
                m_visible = !m_visible;
                if (m_rendu) m_rendu->definirCurseurVisible(m_visible);
            },
            true);
    }

    // Applies an edit: the filters when the text changed, then the controller and the change action.
    void definir(ValeurEdition v, bool texte) {
        // Filters run in element order, each one getting the pre-edit value and the previous
        // result. They are skipped when only the selection or preedit changed.
        const ValeurEdition avant = valeur();
        if (texte && v.texte != avant.texte)
            for (const FiltreSaisie& f : element().filtres)
                if (f) v = f(avant, v);
        // change is measured after filtering, so an edit that a filter undoes fires no surChange.
        const bool change = v.texte != avant.texte;
        // The guard is taken before the write because the controller's listeners run during it;
        // surChange is called only if this state still exists.
        const Garde g = garde();
        m_controleur->definirValeur(v);
        if (change && g && element().surChange) element().surChange(m_controleur->texte());
    }

    void remplacerSelection(const QString& t) {
        ValeurEdition v = valeur();
        v.texte.replace(v.debut(), v.fin() - v.debut(), t);
        // The caret lands after the inserted text. Example: selection 2..5 replaced by "xy" gives
        // caret 4.
        v.base = v.extremite = v.debut() + int(t.size());
        v.preedit.clear();
        definir(v, true);
    }

    bool copier() {
        const ValeurEdition& v = valeur();
        // Refuses when the field is masked, the selection is empty or there is no application; Cut
        // relies on this result.
        if (element().masque || v.reduite() || !qGuiApp) return false;
        QGuiApplication::clipboard()->setText(v.texte.mid(v.debut(), v.fin() - v.debut()));
        return true;
    }

    void valider() {
        const Garde g = garde();
        const std::string t = m_controleur->texte();
        auto surValide = element().surValide;
        // The text and the action are copied first, and the guard is checked afterwards, because
        // giving up focus runs listeners that may change the element or this state.
        if (m_gardeFocus && !element().garderFocusEnValidant) m_focus->retirerFocus();
        if (g && surValide) surValide(t);
    }

    int graphe(int pos, bool avant) const {
        const QString& t = valeur().texte;
        // At the edge of the text the position is returned as it is; a failed boundary search goes
        // to that edge.
        if (avant ? pos >= t.size() : pos <= 0) return pos;
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, t);
        f.setPosition(pos);
        const qsizetype r = avant ? f.toNextBoundary() : f.toPreviousBoundary();
        return r < 0 ? (avant ? int(t.size()) : 0) : int(r);
    }

    int mot(int pos, bool avant) const {
        const QString& t = valeur().texte;
        // A masked text is treated as one word, so word moves go to its ends.
        if (element().masque) return avant ? int(t.size()) : 0;
        QTextBoundaryFinder f(QTextBoundaryFinder::Word, t);
        f.setPosition(pos);
        while (true) {
            const qsizetype r = avant ? f.toNextBoundary() : f.toPreviousBoundary();
            if (r < 0) return avant ? int(t.size()) : 0;
            // Stop at the start of a word going back, at its end going forward.
            const auto raisons = f.boundaryReasons();
            if (avant ? (raisons & QTextBoundaryFinder::EndOfItem)
                      : (raisons & QTextBoundaryFinder::StartOfItem))
                return int(r);
            // Reaching either end of the text ends the search even without a word edge.
            if (r == 0 || r == t.size()) return int(r);
        }
    }

    // ---- Pointer
    void tape() {
        if (!m_rendu || !m_gardeFocus) return;
        const int pos = m_rendu->positionPour(m_bas);
        const int64_t maintenant = Horloge::courante().monotoneMs();
        // Two taps make a double tap when they are under 300 ms apart and their presses are closer
        // than seuilGlissement. A double clears the timestamp, so a third tap starts over.
        const bool double_ = m_dernierTape && maintenant - *m_dernierTape < 300 &&
                             (m_bas - m_basPrecedent).longueur() < seuilGlissement;
        m_dernierTape = double_ ? std::nullopt : std::optional(maintenant);
        m_basPrecedent = m_bas;
        ValeurEdition v = valeur();
        if (double_) {
            const PlageTexte m = m_rendu->limitesMot(pos);
            v.base = m.debut;
            v.extremite = m.fin;
        } else {
            v.base = v.extremite = pos;
        }
        // Focus is requested before the new caret or word selection is written.
        if (!m_focus->aLeFocus()) m_focus->demanderFocus();
        definir(v, false);
    }

    void glisser(Decalage global) {
        if (!m_rendu || !m_rendu->attache() || !m_gardeFocus) return;
        // The first update of a drag asks for focus and collapses the caret at the press point,
        // which makes that point the anchor.
        if (!m_glisse) {
            m_glisse = true;
            if (!m_focus->aLeFocus()) m_focus->demanderFocus();
            ValeurEdition v = valeur();
            v.base = v.extremite = m_rendu->positionPour(m_bas);
            definir(v, false);
        }
        Decalage p = m_rendu->versLocal(global);
        if (!element().multiligne) p.dy = m_bas.dy; // one line: only the sideways move counts
        ValeurEdition v = valeur();
        v.extremite = m_rendu->positionPour(p);
        definir(v, false);
    }

    void pointeurBas(const EvenementPointeur& e) {
        // Only a focused field with retirerFocusTapeExterieur reacts. It gives up focus only when
        // the press falls outside its box's size in local coordinates.
        if (!element().retirerFocusTapeExterieur || !aLeFocus()) return;
        RenduBoite* r = contexte().renduDescendant();
        if (!r || !r->attache()) return;
        const Decalage local = r->versLocal(e.position);
        if (!r->taille().contient(local)) m_focus->retirerFocus();
    }

    ControleurTexte* m_controleur = nullptr;
    Garde m_gardeControleur;
    int m_ecouteControleur = 0;
    NoeudFocus* m_focus = nullptr;
    Garde m_gardeFocus;
    int m_ecouteFocus = 0;
    bool m_avaitFocus = false;
    GestionnaireFocus* m_gestionnaire = nullptr;
    Garde m_gardeGestionnaire;
    int m_ecoutePointeur = 0;
    RenduEditable* m_rendu = nullptr;
    // Caret blink timer, cancelled on blur and on release.
    Minuterie m_clignotement;
    bool m_visible = true;
    // Combining mark of the last dead key; null when none is pending.
    QChar m_morte;
    // Press points of the current tap and of the previous one, in the box's local coordinates.
    Decalage m_bas, m_basPrecedent;
    bool m_glisse = false;
    ReconnaisseurTape m_tape;
    ReconnaisseurGlissement m_horizontal{AxeGlissement::horizontal};
    ReconnaisseurGlissement m_vertical{AxeGlissement::vertical};
    // Time of the last single tap; empty after a double tap.
    std::optional<int64_t> m_dernierTape;
};

} // namespace

std::unique_ptr<State> TexteEditable::creerEtat() const {
    return std::make_unique<EtatEditable>();
}

// Gives no text when the field is masked or has no controller.
std::optional<std::string> TexteEditable::texteAffiche() const {
    if (masque || !controleur) return std::nullopt;
    return controleur->texte();
}

bool TexteEditable::remplirSemantique(const Noeud&, InfosSemantiques& s) const {
    s.role = RoleSemantique::champTexte;
    s.libelle = libelle;
    s.masque = masque;
    if (!masque && controleur) s.valeur = controleur->texte();
    if (NoeudFocus* f = focus) {
        // Captures the node together with its guard, so the action does nothing once the node is
        // gone.
        s.surFocus = [f, g = f->garde()] {
            if (g) f->demanderFocus();
        };
    }
    return true;
}

} // namespace moteur
