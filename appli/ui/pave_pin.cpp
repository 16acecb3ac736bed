/*
 * Draws the PIN pad and holds the code being typed. EtatPave keeps the digits typed so far, draws
 * one filled dot per digit, and builds twelve _Touche keys whose actions call taper or effacer;
 * physical key-downs reach the same two methods through a Focus node. The fourth digit hands a
 * copy of the code to onCode 60 ms later. A new error text or a new refusal count from the owner
 * clears the code. Each _Touche's state runs a short scale animation while the key is pressed.
 */
#include "ui/pave_pin.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/execution/minuterie.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/saisie/focus_elements.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include <algorithm>
#include <cmath>

using namespace moteur;

namespace {

// Key colours, converted to RGBA once for the whole file.
const Couleur encre = Couleurs::encre.rgba(), jaune = Couleurs::jaune.rgba(), blanc = Couleurs::blanc.rgba();
// Length of the press and release scale animation; at 150 ms, a press halfway through has t = 0.5.
constexpr Duree dureePression{150};

const char* const iconeEffacer =
    R"(<path d="M10 5a2 2 0 0 0-1.344.519l-6.328 5.74a1 1 0 0 0 0 1.481l6.328 5.741A2 2 0 0 0 10 19h10a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2z"/>)"
    R"(<path d="m12 9 6 6"/><path d="m18 9-6 6"/>)";

// State of one key. It animates echelle between 1 and 0.97 from the value held when the press
// state last changed.
class EtatTouche : public StateDe<_Touche> {
public:
    bool presse = false;
    double echelle = 1, depart = 1;
    int64_t debut = 0;
    Minuterie animation;

    // A repeated event with the same state returns early, so the animation does not restart.
    // depart takes the current scale, so a release in the middle of a shrink grows back from where
    // the key stands, not from 0.97.
    void presser(bool p) {
        if (p == presse) return;
        modifier([&] {
            presse = p;
            depart = echelle;
            debut = Horloge::courante().monotoneMs();
        });
        // Drives avancer on a 16-ms timer; avancer cancels the timer once the animation has run
        // its full length.
        animation = Minuterie(
            Duree(16), [this] { avancer(); }, true);
    }
    // Linear interpolation from depart to the target. Example: 75 ms after a press from scale 1, t
    // = 0.5 and echelle = 1 + (0.97 − 1) × 0.5 = 0.985.
    void avancer() {
        const double cible = presse ? 0.97 : 1.0;
        // The clamp keeps t in 0..1, so a late tick lands exactly on the target and never
        // overshoots it.
        const double t =
            std::clamp(double(Horloge::courante().monotoneMs() - debut) / dureePression.count(), 0.0, 1.0);
        modifier([&] { echelle = depart + (cible - depart) * t; });
        if (t >= 1) animation.annuler();
    }
    // Stops the timer when the state is discarded, so its callback can no longer touch a freed
    // state.
    void liberer() override { animation.annuler(); }

    PtrElement construire(Contexte&) override {
        const _Touche& e = element();
        DecorationBoite d;
        d.rayons = Rayons::tous(16);
        if (e.sombre) {
            d.couleur = blanc.avecOpacite(0.1);
        } else {
            d.couleur = blanc;
            d.bordure = Bordure::toutes(Couleurs::bordure.rgba(), 2);
        }
        PtrElement cadre =
            boite({.alignement = Alignement::centre(), .decoration = d, .hauteur = 60, .enfant = e.enfant});
        // Scaled about its centre; the tree keeps its shape whatever the scale, so a tap in progress
        // keeps its recogniser.
        PtrElement vue = cree<ConstructeurMiseEnPage>([cadre, k = echelle](Contexte&, const Contraintes& c) {
            // The width is the maximum constraint when it is finite, otherwise the minimum one;
            // the pivot is half that width and 30, the centre of the 60-px box.
            const double l = std::isfinite(c.maxLargeur) ? c.maxLargeur : c.minLargeur;
            return Transformation::echelle(k, k, Decalage{l / 2, 30}, cadre);
        });
        auto g = std::make_shared<DetecteurGestes>(vue);
        g->comportement = Comportement::opaque;
        // Keys without an action do not shrink; the action is read from the current element at tap
        // time rather than captured at build.
        g->surTapeBas = [this](Decalage) {
            if (element().action) presser(true);
        };
        g->surTapeHaut = [this](Decalage) {
            if (element().action) presser(false);
        };
        // A cancelled tap always releases the key, whether or not it has an action, so a key never
        // stays shrunk.
        g->surTapeAnnulee = [this] { presser(false); };
        g->surTape = [this] {
            if (element().action) element().action();
        };
        // One button named by its label; a key without action is a disabled one.
        return Semantique::bouton(e.libelle, g, e.action, bool(e.action));
    }
};

// State of the pad: the typed digits (0 to 4 characters) and the focus node handed to the Focus
// element.
class EtatPave : public StateDe<PavePin> {
public:
    std::string code;
    NoeudFocus focus;

    // Key-downs of a physical keyboard: a digit types it, Backspace erases; both are used up even
    // when they change nothing. Repeats of a held key and every other key go on to the rest.
    bool clavier(const EvenementTouche& e) {
        // Key-ups and auto-repeats are ignored, so holding a digit types it only once.
        if (e.type != EvenementTouche::Type::bas || e.repetition) return false;
        // A digit is accepted only as a single UTF-16 unit from '0' to '9'.
        if (e.texte.size() == 1 && e.texte[0] >= u'0' && e.texte[0] <= u'9') {
            taper(char(e.texte[0].unicode()));
            return true;
        }
        if (e.touche == Qt::Key_Backspace) {
            effacer();
            return true;
        }
        return false;
    }

    void taper(char chiffre) {
        // Taps are ignored while the owner is busy or once four digits are typed; the keys then
        // stay dead until the code is cleared.
        if (element().occupe || code.size() >= 4) return;
        modifier([&] { code.push_back(chiffre); });
        // Only the tap that brings the count to exactly four schedules the hand-off, so the code
        // is sent once.
        if (code.size() == 4) {
            // The code as typed: erasing during the wait does not change what the owner receives.
            apres(Duree(60), [this, complet = code] {
                if (element().onCode) element().onCode(complet);
            });
        }
    }
    void effacer() {
        if (!code.empty()) modifier([&] { code.pop_back(); });
    }
    // Clears the code when the error becomes a value different from the previous one, or when the
    // refusal count changes in either direction. An error that goes back to none leaves the code
    // as it is.
    void elementMisAJour(const Element& ancien) override {
        const auto& a = static_cast<const PavePin&>(ancien);
        if ((element().erreur && element().erreur != a.erreur) || element().refus != a.refus) code.clear();
    }

    PtrElement construire(Contexte&) override {
        const PavePin& e = element();
        Enfants points;
        // Always draws four dots; with code "12", dots 0 and 1 are filled and bordered, and dots 2
        // and 3 show only a border.
        for (size_t i = 0; i < 4; ++i) {
            DecorationBoite d;
            d.forme = Forme::cercle;
            if (i < code.size()) {
                d.couleur = e.sombre ? jaune : encre;
                d.bordure = Bordure::toutes(e.sombre ? jaune : encre, 2);
            } else {
                d.bordure = Bordure::toutes(e.sombre ? blanc : encre, 2);
            }
            points.push_back(boite({.decoration = d, .largeur = 16, .hauteur = 16}));
        }
        // At least 20 high, so that the pad does not jump when an error appears.
        PtrElement erreur =
            boite({.contraintes = Contraintes{0, infini, 20, infini},
                   .enfant = texte(
                       e.erreur.value_or(""),
                       {.style = jetons::texte(
                            jetons::t14, {.couleur = (e.sombre ? Couleur(jaune) : Couleur(Couleurs::rougeFonce.rgba())).qt(),
                                          .graisse = 800}),
                        .alignement = AlignementTexte::centre})});

        const QColor encreTouche = (e.sombre ? blanc : encre).qt();
        // A digit key gets no action while the pad is busy, which makes it a disabled button. The
        // digit is used as the key's Cle, so each key keeps its press state across rebuilds.
        auto chiffre = [&](char c) -> PtrElement {
            std::function<void()> action;
            if (!e.occupe) action = [this, c] { taper(c); };
            return cree<Etendu>(cree<_Touche>(
                e.sombre, action, std::string(1, c),
                texte(std::string(1, c),
                      {.style = jetons::texte(jetons::t24, {.couleur = encreTouche, .graisse = 800})}),
                Cle(std::string(1, c))));
        };
        // The bottom row puts a 60-high empty spacer to the left of 0 so that 0 lines up under 8,
        // with Backspace on the right; the Backspace key has an action even while the pad is busy.
        auto rangee3 = [&](Enfants cellules) { return rangee(std::move(cellules), 10); };
        Enfants lignes{
            rangee3({chiffre('1'), chiffre('2'), chiffre('3')}),
            rangee3({chiffre('4'), chiffre('5'), chiffre('6')}),
            rangee3({chiffre('7'), chiffre('8'), chiffre('9')}),
            rangee3({cree<Etendu>(cree<BoiteTaillee>(std::nullopt, 60)), chiffre('0'),
                     cree<Etendu>(cree<_Touche>(
                         e.sombre, [this] { effacer(); }, "Effacer le dernier chiffre",
                         cree<Icone>(iconeEffacer, 24, std::nullopt, encreTouche), Cle("effacer")))})};
        // The dots say how many digits are typed, never which: "n sur 4", announced as it changes.
        Enfants tout{Semantique::regionVivante("Code à 4 chiffres",
                                               rangee(std::move(points), 12, AlignementTransversal::centre,
                                                      AlignementPrincipal::centre),
                                               std::to_string(code.size()) + " sur 4"),
                     cree<BoiteTaillee>(std::nullopt, 16), erreur, cree<BoiteTaillee>(std::nullopt, 16)};
        // Inserts a 10-px gap between the key rows, never before the first one.
        for (size_t i = 0; i < lignes.size(); ++i) {
            if (i > 0) tout.push_back(cree<BoiteTaillee>(std::nullopt, 10));
            tout.push_back(lignes[i]);
        }
        // The Focus element uses the state's own node and caps the pad at 320 px wide; the column
        // stretches the rows to that width.
        auto f = std::make_shared<Focus>(
            cree<BoiteContrainte>(Contraintes{0, 320, 0, infini},
                                  colonne(std::move(tout), 0, AlignementTransversal::etirer,
                                          AlignementPrincipal::debut, TailleAxePrincipal::min)),
            &focus);
        // Autofocus lets physical keys reach the pad as soon as it is first shown. The handler
        // returns clavier's result, which says whether the key was used up.
        f->autofocus = true;
        f->surTouche = [this](const EvenementTouche& e) { return clavier(e); };
        return f;
    }
};

} // namespace

// Each element creates its own state class; the pad's state is EtatPave, and each key's is
// EtatTouche.
std::unique_ptr<State> PavePin::creerEtat() const {
    return std::make_unique<EtatPave>();
}
std::unique_ptr<State> _Touche::creerEtat() const {
    return std::make_unique<EtatTouche>();
}
