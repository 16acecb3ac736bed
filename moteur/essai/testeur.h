// The harness every screen test uses: mounts an element tree in a headless view of a chosen logical
// size and ratio r, on a virtual clock, and drives it (frames, time, taps, drags, wheel); reads back
// nodes, geometry and painted pixels. Exceptions reaching the error hook are collected in `erreurs`.
#pragma once

#include "moteur/base/geometrie.h"
#include "moteur/elements/element.h"
#include "moteur/execution/erreurs.h"
#include "moteur/execution/horloge.h"
#include "moteur/execution/lancer.h"
#include "moteur/saisie/clavier.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QImage>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace moteur {

class Noeud;
class Vue;
class RenduBoite;
class EtatNavigateur;
class Route;

// What an awaited route gave, once `fini`.
template <class T> struct ResultatRoute {
    bool fini = false;
    std::optional<T> valeur;
};
class TexteEditable;
struct ValeurEdition;
class Accessibilite;
class ArbreSemantique;

class Testeur {
public:
    explicit Testeur(Taille logique = {800, 600}, double ratio = 1);
    ~Testeur();
    Testeur(const Testeur&) = delete;
    Testeur& operator=(const Testeur&) = delete;

    // Mounts (or updates the tree with) `e`, then pumps.
    void monter(PtrElement e);
    // Runs frames while one is requested (and at least once when `forcer`); answers how many ran.
    int pomper(bool forcer = false);
    // Moves virtual time forward: timers fire at their time, each followed by the frames it asked
    // for; while an animation runs, a frame comes every `Cadenceur::intervalle`, as from a display.
    void avancer(Duree d);
    void definirGeometrie(Taille logique, double ratio);

    Vue& vue() { return *m_vue; }
    HorlogeVirtuelle& horloge() { return m_horloge; }
    const QImage& image() const { return m_image; }

    // Finding nodes (in tree order).
    std::vector<Noeud*> trouverTous(const std::function<bool(Noeud&)>& critere) const;
    Noeud* trouver(const std::function<bool(Noeud&)>& critere) const;
    Noeud* parCle(const Cle& c) const;
    Noeud* parTexte(const std::string& texte) const;
    template <class E> Noeud* parType() const {
        return trouver([](Noeud& n) { return typeid(elementDe(n)) == typeid(E); });
    }
    template <class E> std::vector<Noeud*> tousParType() const {
        return trouverTous([](Noeud& n) { return typeid(elementDe(n)) == typeid(E); });
    }
    // The rectangle of a node's render object in the view (logical pixels).
    Rect rectDe(const Noeud* n) const;
    RenduBoite* renduDe(const Noeud* n) const;

    // Input at logical positions; each pumps afterwards.
    void appuyer(Decalage p, int pointeur = 1);
    void deplacer(Decalage p, int pointeur = 1);
    void relacher(Decalage p, int pointeur = 1);
    void annuler(Decalage p, int pointeur = 1);
    void taper(Decalage p);
    void taper(const Noeud* n); // at its centre
    // `fois` taps at `p` with no frame between them (a double tap faster than the screen is redrawn),
    // then one pump.
    void taperSansImage(Decalage p, int fois);
    void glisser(Decalage depuis, Decalage delta, int etapes = 5);
    void molette(Decalage p, Decalage defilement);

    // Routes: the first navigator in the tree, its open routes (oldest first), the system back
    // action (answers whether a route handled it), and the result of an opener's task (`suivre`
    // pumps, so that the route it opened is on screen).
    EtatNavigateur* navigateur() const;
    std::vector<std::shared_ptr<Route>> routes() const;
    bool revenir();
    template <class T> std::shared_ptr<ResultatRoute<T>> suivre(QCoro::Task<std::optional<T>> tache) {
        auto r = std::make_shared<ResultatRoute<T>>();
        lancer(recevoir<T>(std::move(tache), r));
        pomper();
        return r;
    }
    // Keyboard and text input, through the same path as the window's. `toucher` sends the key down
    // and up (answers whether the down was used); `ecrire` commits text through the input method into
    // the focused input; `entrerTexte` focuses the editable text at or under `n` and replaces its text.
    bool toucher(int touche, Qt::KeyboardModifiers m = {}, const QString& texte = {});
    void ecrire(const QString& texte);
    void entrerTexte(const Noeud* n, const std::string& texte);
    // The editable text at or under `n`, and its value.
    const TexteEditable* editableDe(const Noeud* n) const;
    std::string texteDe(const Noeud* n) const;
    const ValeurEdition& valeurDe(const Noeud* n) const;

    // What assistive tools see: the semantics tree, and its exposure through Qt's accessibility
    // interfaces under a hidden window of the view's size (made on first use).
    ArbreSemantique& semantique() const;
    Accessibilite& accessibilite();

    // Painted pixels: in device pixels, or at the device pixel under a logical point.
    QColor pixel(int x, int y) const;
    QColor pixelLogique(double x, double y) const;
    bool enregistrerPng(const QString& chemin) const;
    // Called after each picture saved (a state a gallery draws), with the harness and the path: the
    // test support's screen walk runs its checks there. One for the whole program; empty by default.
    using ObservateurPng = std::function<void(Testeur&, const QString& chemin)>;
    static ObservateurPng& observateurPng();
    // Whether `enregistrerPng` writes its file (by default). Off, it only hands the state to the
    // observer and answers true: a screen walk that runs a gallery again to reach its states leaves
    // the pictures to the gallery's own test, and spares their encoding.
    static bool& ecrirePng();

    std::vector<std::string> erreurs;

private:
    template <class T>
    static QCoro::Task<> recevoir(QCoro::Task<std::optional<T>> tache, std::shared_ptr<ResultatRoute<T>> r) {
        r->valeur = co_await std::move(tache);
        r->fini = true;
    }
    static const Element& elementDe(Noeud& n);
    void envoyer(int type, Decalage p, int pointeur);
    HorlogeVirtuelle m_horloge;
    Horloge* m_precedente;
    CrochetErreur m_crochetPrecedent;
    std::unique_ptr<Vue> m_vue;
    std::unique_ptr<QWindow> m_fenetre;
    std::unique_ptr<Accessibilite> m_accessibilite;
    QImage m_image;
};

} // namespace moteur
