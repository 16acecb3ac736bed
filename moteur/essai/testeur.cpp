/*
 * Drives a Vue without a window. The constructor installs a virtual clock and an error hook and
 * registers the fonts; the destructor tears down in reverse and restores what was replaced. Each
 * input method hands an event to the view and then pumps, which drains microtasks and produces
 * frames until the view asks for none. avancer cuts time into steps so that timers and animation
 * frames happen at their instants. Node lookups walk the mounted tree depth first, and the text
 * helpers search under a node for a TexteEditable and act through its controller.
 */
#include "moteur/essai/testeur.h"

#include "moteur/animation/cadenceur.h"
#include "moteur/animation/rappels_image.h"
#include "moteur/elements/noeud.h"
#include "moteur/execution/microtaches.h"
#include "moteur/elements/semantique.h"
#include "moteur/integration/accessibilite.h"
#include "moteur/integration/vue.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/rendu/rendu.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"
#include "moteur/texte/polices.h"

#include <QInputMethodEvent>
#include <stdexcept>

#include <algorithm>
#include <cmath>

namespace moteur {

Testeur::Testeur(Taille logique, double ratio) {
    // The harness's wall time starts where a device's would, now (or where a test holds it on a
    // virtual clock of its own), and then moves only with the harness's time.
    if (const auto* tenue = dynamic_cast<const HorlogeVirtuelle*>(&Horloge::courante()))
        m_horloge.reglerInstant(tenue->maintenant());
    else
        m_horloge.reglerInstant(QDateTime::currentDateTimeUtc());
    // The clock it replaces is kept for the destructor, so a nested Testeur reinstalls the outer
    // one's clock.
    m_precedente = Horloge::installer(&m_horloge);
    // Each exception is rethrown only to read its message; anything that is not a std::exception
    // is recorded as "exception inconnue".
    m_crochetPrecedent = definirCrochetErreur([this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            erreurs.emplace_back(ex.what());
        } catch (...) {
            erreurs.emplace_back("exception inconnue");
        }
    });
    // The bundled fonts, so that text measures the same as in the application.
    Polices::enregistrer(Polices::dossierConstruction());
    // Created after the clock and hook are installed, so the view's construction already sees
    // them.
    m_vue = std::make_unique<Vue>(logique, ratio);
}

// Accessibility goes before the view it wraps. Microtasks are drained while this hook is still
// installed, so their errors land in erreurs before the previous hook and clock return.
Testeur::~Testeur() {
    m_accessibilite.reset();
    m_vue.reset();
    microtaches::vider();
    definirCrochetErreur(std::move(m_crochetPrecedent));
    Horloge::installer(m_precedente);
}

void Testeur::monter(PtrElement e) {
    m_vue->monter(std::move(e));
    pomper();
}

// Microtasks are drained before the first check and after each frame, so work they queue can
// request the next frame. The loop stops at 50 frames to bound an animation that always asks for
// another. forcer adds only the first frame, and the answer is 0 when nothing was requested and
// nothing was forced.
int Testeur::pomper(bool forcer) {
    int n = 0;
    microtaches::vider();
    while ((m_vue->imageDemandee() || (forcer && n == 0)) && n < 50) {
        m_vue->produireImage(m_image);
        ++n;
        microtaches::vider();
    }
    return n;
}

void Testeur::avancer(Duree d) {
    const int64_t fin = m_horloge.monotoneMs() + d.count();
    // A zero or negative duration moves the clock once and pumps.
    if (d.count() <= 0) {
        m_horloge.avancer(d);
        pomper();
        return;
    }
    // While frame callbacks wait, each step is at most one Cadenceur::intervalle. Otherwise the
    // clock jumps to the next timer, clamped between 1 ms and the time left, so it always moves
    // forward. Example: now 0, end 100, deadline 30 gives steps of 30 and then 70. A deadline
    // already passed gives a 1 ms step.
    while (m_horloge.monotoneMs() < fin) {
        const int64_t maintenant = m_horloge.monotoneMs();
        int64_t pas = fin - maintenant;
        if (rappelsImage::enAttente())
            pas = std::min<int64_t>(pas, Cadenceur::intervalle.count());
        else if (const auto echeance = m_horloge.prochaineEcheance())
            pas = std::clamp<int64_t>(*echeance - maintenant, 1, pas);
        m_horloge.avancer(Duree(pas));
        // Forces a frame only while callbacks wait, which gives animations one frame per step, as
        // a display would.
        pomper(rappelsImage::enAttente());
    }
}

void Testeur::definirGeometrie(Taille logique, double ratio) {
    m_vue->definirGeometrie(logique, ratio);
    pomper();
}

const Element& Testeur::elementDe(Noeud& n) {
    return n.element();
}

// Pre-order traversal, so trouver returns the first match in tree order. With nothing mounted the
// result is empty.
std::vector<Noeud*> Testeur::trouverTous(const std::function<bool(Noeud&)>& critere) const {
    std::vector<Noeud*> res;
    std::function<void(Noeud&)> visiter = [&](Noeud& n) {
        if (critere(n)) res.push_back(&n);
        n.visiterEnfants(visiter);
    };
    if (Noeud* r = m_vue->racine()) visiter(*r);
    return res;
}

Noeud* Testeur::trouver(const std::function<bool(Noeud&)>& critere) const {
    auto tous = trouverTous(critere);
    return tous.empty() ? nullptr : tous.front();
}

Noeud* Testeur::parCle(const Cle& c) const {
    return trouver([&](Noeud& n) { return n.element().cle() == c; });
}

Noeud* Testeur::parTexte(const std::string& texte) const {
    return trouver([&](Noeud& n) { return n.element().texteAffiche() == texte; });
}

ArbreSemantique& Testeur::semantique() const {
    return *m_vue->semantique();
}

// The window and the accessibility layer are made once, on first use. The window takes the logical
// size truncated to int.
Accessibilite& Testeur::accessibilite() {
    if (!m_accessibilite) {
        m_fenetre = std::make_unique<QWindow>();
        const Taille t = m_vue->tailleLogique();
        m_fenetre->setGeometry(0, 0, int(t.largeur), int(t.hauteur));
        m_accessibilite = std::make_unique<Accessibilite>(*m_vue, *m_fenetre);
    }
    return *m_accessibilite;
}

RenduBoite* Testeur::renduDe(const Noeud* n) const {
    return n ? n->renduEnglobant() : nullptr;
}

Rect Testeur::rectDe(const Noeud* n) const {
    RenduBoite* r = renduDe(n);
    if (!r) return {};
    // Maps the local rectangle through the transform to the root (nullptr). mapRect gives the
    // bounding rectangle, which matters when the box is rotated. A null node or a node with no
    // render object yields an empty Rect.
    const QRectF q = r->transformationVers(nullptr).mapRect(QRectF(QPointF(0, 0), r->taille().qt()));
    return Rect::de(q);
}

EtatNavigateur* Testeur::navigateur() const {
    Noeud* n = parType<Navigateur>();
    // Unchecked downcasts: the node of a Navigateur element is taken to be a NoeudAvecEtat holding
    // an EtatNavigateur.
    return n ? &static_cast<EtatNavigateur&>(static_cast<NoeudAvecEtat*>(n)->etat()) : nullptr;
}

std::vector<std::shared_ptr<Route>> Testeur::routes() const {
    auto* n = navigateur();
    return n ? n->routes() : std::vector<std::shared_ptr<Route>>{};
}

// Pumps even when there is no navigator or the back action went unhandled.
bool Testeur::revenir() {
    auto* n = navigateur();
    const bool traite = n && n->retour();
    pomper();
    return traite;
}

void Testeur::envoyer(int type, Decalage p, int pointeur) {
    EvenementPointeur e;
    e.type = EvenementPointeur::Type(type);
    e.position = p;
    e.pointeur = pointeur;
    m_vue->pointeur(e);
    pomper();
}

void Testeur::appuyer(Decalage p, int id) {
    envoyer(int(EvenementPointeur::Type::bas), p, id);
}
void Testeur::deplacer(Decalage p, int id) {
    envoyer(int(EvenementPointeur::Type::deplacement), p, id);
}
void Testeur::relacher(Decalage p, int id) {
    envoyer(int(EvenementPointeur::Type::haut), p, id);
}
void Testeur::annuler(Decalage p, int id) {
    envoyer(int(EvenementPointeur::Type::annulation), p, id);
}

void Testeur::taper(Decalage p) {
    appuyer(p);
    relacher(p);
}

// Events go straight to the view rather than through envoyer, which would pump between them. The
// pointer is always 1.
void Testeur::taperSansImage(Decalage p, int fois) {
    for (int i = 0; i < fois; ++i)
        for (auto type : {EvenementPointeur::Type::bas, EvenementPointeur::Type::haut}) {
            EvenementPointeur e;
            e.type = type;
            e.position = p;
            e.pointeur = 1;
            m_vue->pointeur(e);
        }
    pomper();
}

void Testeur::taper(const Noeud* n) {
    taper(rectDe(n).centre());
}

void Testeur::glisser(Decalage depuis, Decalage delta, int etapes) {
    appuyer(depuis);
    for (int i = 1; i <= etapes; ++i)
        deplacer(depuis + delta * (double(i) / etapes));
    relacher(depuis + delta);
}

void Testeur::molette(Decalage p, Decalage d) {
    EvenementPointeur e;
    e.type = EvenementPointeur::Type::molette;
    e.position = p;
    e.defilement = d;
    m_vue->pointeur(e);
    pomper();
}

// The key-up reuses the same event with only its type changed. The answer comes from the key-down
// alone.
bool Testeur::toucher(int touche, Qt::KeyboardModifiers m, const QString& texte) {
    EvenementTouche e;
    e.touche = touche;
    e.modificateurs = m;
    e.texte = texte;
    const bool r = m_vue->touche(e);
    e.type = EvenementTouche::Type::haut;
    m_vue->touche(e);
    pomper();
    return r;
}

void Testeur::ecrire(const QString& texte) {
    QInputMethodEvent e;
    e.setCommitString(texte);
    m_vue->focus().methodeSaisie(e);
    pomper();
}

// Checks n itself first, then its descendants, and stops at the first TexteEditable. It throws
// when none is found, including when n is null.
const TexteEditable* Testeur::editableDe(const Noeud* n) const {
    const TexteEditable* res = nullptr;
    std::function<void(const Noeud&)> visiter = [&](const Noeud& x) {
        if (res) return;
        if (auto* e = dynamic_cast<const TexteEditable*>(&x.element())) {
            res = e;
            return;
        }
        x.visiterEnfants([&](Noeud& y) { visiter(y); });
    };
    if (n) visiter(*n);
    if (!res) throw std::runtime_error("aucun texte éditable ici");
    return res;
}

std::string Testeur::texteDe(const Noeud* n) const {
    return editableDe(n)->controleur->texte();
}

const ValeurEdition& Testeur::valeurDe(const Noeud* n) const {
    return editableDe(n)->controleur->valeur();
}

void Testeur::entrerTexte(const Noeud* n, const std::string& texte) {
    // Taking the focus may rebuild the field around the input (a border that changes colour), which
    // replaces the element: keep only what the caller owns.
    const TexteEditable* e = editableDe(n);
    ControleurTexte* c = e->controleur;
    e->focus->demanderFocus();
    pomper();
    // Selects everything, so the commit in ecrire replaces the whole text.
    c->selectionner(0, int(c->valeur().texte.size()));
    ecrire(QString::fromStdString(texte));
}

QColor Testeur::pixel(int x, int y) const {
    // Outside the image it returns a default-constructed QColor, which is invalid.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) return {};
    return QColor::fromRgba(m_image.pixel(x, y));
}

QColor Testeur::pixelLogique(double x, double y) const {
    const double r = m_vue->ratio();
    // With ratio 2, logical (10.6, 3.2) reads device pixel (21, 6).
    return pixel(int(std::floor(x * r)), int(std::floor(y * r)));
}

bool Testeur::enregistrerPng(const QString& chemin) const {
    // With writing off, ok is true and nothing is written. The observer runs either way, after the
    // save; it takes a non-const Testeur, hence the const_cast.
    const bool ok = !ecrirePng() || m_image.save(chemin, "PNG");
    if (const ObservateurPng& o = observateurPng()) o(const_cast<Testeur&>(*this), chemin);
    return ok;
}

// Function-local statics: one observer and one flag shared by every Testeur.
Testeur::ObservateurPng& Testeur::observateurPng() {
    static ObservateurPng o;
    return o;
}

bool& Testeur::ecrirePng() {
    static bool e = true;
    return e;
}

} // namespace moteur
