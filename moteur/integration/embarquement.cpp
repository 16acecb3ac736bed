/*
 * Implements the C embedding functions on top of the engine's Moteur and Fenetre classes. Calls
 * that build something run through proteger, which turns any C++ exception into a null or zero
 * result and keeps its text in a per-thread string for moteur_derniere_erreur. A view handle pairs
 * the engine with the window it made. Releasing a view therefore asks the engine to drop that
 * window before the pair is freed.
 */
#include "moteur/integration/embarquement.h"

#include "moteur/integration/fenetre.h"
#include "moteur/integration/moteur.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

// There is one text per thread, so a failure on one thread never overwrites what another reads. It
// is cleared at the start of every protected call, so it reads empty after a success.
thread_local std::string derniereErreur;

// The Qt application the engine made because the host had none; lives until the process ends.
std::unique_ptr<QGuiApplication> applicationPropre;
// QGuiApplication needs its argc and argv to stay valid for as long as it lives, so they live at
// namespace scope, with argv ending in a null pointer.
int argcApplication = 1;
char nomApplication[] = "brasto";
char* argvApplication[] = {nomApplication, nullptr};

// Answers f's result, or siEchec when f throws. The exception's text, or a fixed text for a
// non-standard exception, is then left in derniereErreur. siEchec has f's return type, for example
// nullptr for a handle or 0 for a flag.
template <class F> auto proteger(F f, decltype(f()) siEchec) -> decltype(f()) {
    try {
        derniereErreur.clear();
        return f();
    } catch (const std::exception& e) {
        derniereErreur = e.what();
    } catch (...) {
        derniereErreur = "Erreur inconnue du moteur.";
    }
    return siEchec;
}

} // namespace

// The engine that owns the window, and the window itself; the engine frees the window in
// libererVue.
struct moteur_vue {
    moteur::Moteur* moteur;
    moteur::Fenetre* fenetre;
};

extern "C" {

moteur_moteur* moteur_creer(const moteur_projet* projet) {
    return proteger(
        [&]() -> moteur_moteur* {
            if (!projet) throw std::runtime_error("Aucun projet n’a été donné au moteur.");
            // An application is made only when the host has none yet. The one made here stays
            // until the process ends, past moteur_liberer too.
            if (!QGuiApplication::instance())
                applicationPropre = std::make_unique<QGuiApplication>(argcApplication, argvApplication);
            return (new moteur::Moteur(*projet))->poignee();
        },
        nullptr);
}

void moteur_liberer(moteur_moteur* moteur) {
    delete &moteur::Moteur::depuis(moteur);
}

const char* moteur_derniere_erreur(void) {
    return derniereErreur.c_str();
}

moteur_vue* moteur_vue_creer(moteur_moteur* moteur, int largeur, int hauteur) {
    return proteger(
        [&]() -> moteur_vue* {
            moteur::Moteur& m = moteur::Moteur::depuis(moteur);
            // creerVue may run the application's entry point and a first frame; an exception from
            // either becomes a null result here.
            return new moteur_vue{&m, &m.creerVue(largeur, hauteur)};
        },
        nullptr);
}

void moteur_vue_liberer(moteur_vue* vue) {
    if (!vue) return;
    vue->moteur->libererVue(vue->fenetre);
    delete vue;
}

uintptr_t moteur_vue_fenetre_native(moteur_vue* vue) {
    return uintptr_t(vue->fenetre->winId());
}

void moteur_vue_montrer(moteur_vue* vue) {
    vue->fenetre->show();
}

void moteur_vue_plein_ecran(moteur_vue* vue, int actif) {
    vue->fenetre->definirPleinEcran(actif != 0);
}

void moteur_vue_redessiner(moteur_vue* vue) {
    moteur::Fenetre* f = vue->fenetre;
    if (f->isExposed()) {
        f->requestUpdate();
    } else {
        // A hidden window is not exposed, so the frame is made off screen on the event loop's next
        // pass. Because f is the timer's context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, f, [f] { f->rendreHorsEcran(); });
    }
}

int moteur_vue_enregistrer_png(moteur_vue* vue, const char* chemin) {
    const QImage& image = vue->fenetre->derniereImage();
    // Gives 0 when no frame has been produced yet (a null image) or when writing the file fails.
    return !image.isNull() && image.save(QString::fromUtf8(chemin), "PNG") ? 1 : 0;
}

void moteur_sur_image_suivante(moteur_moteur* moteur, void (*rappel)(void*), void* donnees) {
    if (!rappel) return;
    // The callback runs once, after the next frame of any view of this engine, because
    // imageProduite empties the list before running it.
    moteur::Moteur::depuis(moteur).surImageSuivante([rappel, donnees] { rappel(donnees); });
}

int moteur_traiter_message(moteur_moteur*, void*, unsigned, uintptr_t, intptr_t, intptr_t*) {
    // Qt receives the window's messages itself; the host's window has nothing to pass on here.
    return 0;
}

unsigned moteur_dpi_moniteur(void*) {
    // Qt scales its windows itself here; a host has no monitor handle to ask about.
    return 96;
}

void moteur_resynchroniser_sorties(void) {
    // The engine writes through the C streams, which follow the process's descriptors.
    std::fflush(stdout);
    std::fflush(stderr);
}

void moteur_recharger_polices_systeme(moteur_moteur* moteur) {
    moteur::Moteur::depuis(moteur).rechargerPolicesSysteme();
}

moteur_registraire* moteur_registraire_plugin(moteur_moteur* moteur, const char* nom) {
    if (!nom) return nullptr;
    return reinterpret_cast<moteur_registraire*>(moteur::Moteur::depuis(moteur).registraire(nom));
}

int moteur_plugin_systeme_enregistrer(moteur_registraire* registraire) {
    if (!registraire) return 0;
    auto* r = reinterpret_cast<moteur::Moteur::Registraire*>(registraire);
    // A false answer and a throw both give 0; a throw also leaves its text for
    // moteur_derniere_erreur.
    return proteger([&] { return r->moteur->services().installerSysteme(r->nom) ? 1 : 0; }, 0);
}

} // extern "C"
