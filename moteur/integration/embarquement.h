/* The embedding interface of the engine: what a host program calls to run the application. A small
   C API with opaque handles, so that a host in any language or compiler can use it. All texts are
   UTF-8; every function runs on the thread of the Qt application (created by the engine when the
   host has none). */
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define MOTEUR_EXPORT __declspec(dllexport)
#else
#define MOTEUR_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct moteur_moteur moteur_moteur;
typedef struct moteur_vue moteur_vue;
typedef struct moteur_registraire moteur_registraire;

/* What the host gives: the assets folder, the text data file (may be missing: it is not needed
   here), the application library and the arguments of the entry point. */
typedef struct moteur_projet {
    const char* dossier_assets;
    const char* donnees_texte;
    const char* bibliotheque_appli;
    int argc;
    const char* const* argv;
} moteur_projet;

/* The application's entry point, exported by the application library under this name. */
typedef void (*moteur_point_entree)(moteur_moteur* moteur, int argc, const char** argv);
#define MOTEUR_SYMBOLE_ENTREE "brasto_main"

/* Loads the application library and finds its entry point. NULL on failure: see
   moteur_derniere_erreur. */
MOTEUR_EXPORT moteur_moteur* moteur_creer(const moteur_projet* projet);
/* Releases the views, the application's state, then the engine. */
MOTEUR_EXPORT void moteur_liberer(moteur_moteur* moteur);
/* The French text of the last failure on this thread ("" when none). */
MOTEUR_EXPORT const char* moteur_derniere_erreur(void);

/* A view of `largeur` x `hauteur` logical pixels in a window not yet shown. The first view runs
   the application's entry point, then its first frame is produced (not shown). NULL on failure. */
MOTEUR_EXPORT moteur_vue* moteur_vue_creer(moteur_moteur* moteur, int largeur, int hauteur);
MOTEUR_EXPORT void moteur_vue_liberer(moteur_vue* vue);
/* The native window (X11 window id, HWND on Windows). */
MOTEUR_EXPORT uintptr_t moteur_vue_fenetre_native(moteur_vue* vue);
MOTEUR_EXPORT void moteur_vue_montrer(moteur_vue* vue);
MOTEUR_EXPORT void moteur_vue_plein_ecran(moteur_vue* vue, int actif);
/* Asks for a frame, also while the window is hidden (the frame is then produced off screen). */
MOTEUR_EXPORT void moteur_vue_redessiner(moteur_vue* vue);
/* Writes the last frame as PNG; 1 on success. */
MOTEUR_EXPORT int moteur_vue_enregistrer_png(moteur_vue* vue, const char* chemin);

/* `rappel(donnees)` runs once after the next frame is produced. */
MOTEUR_EXPORT void moteur_sur_image_suivante(moteur_moteur* moteur, void (*rappel)(void*), void* donnees);

/* Lets the engine handle a top-level window message (Windows: HWND, message, wParam, lParam).
   Returns 1 and sets *resultat when handled. On Linux nothing is to be handled: returns 0. */
MOTEUR_EXPORT int moteur_traiter_message(moteur_moteur* moteur, void* fenetre, unsigned message,
                                         uintptr_t wparam, intptr_t lparam, intptr_t* resultat);

/* The DPI of a monitor (Windows: an HMONITOR); 96 where the platform gives none. */
MOTEUR_EXPORT unsigned moteur_dpi_moniteur(void* moniteur);

/* The host has just pointed the process's standard streams elsewhere (a console it opened): the
   engine's own output follows them. */
MOTEUR_EXPORT void moteur_resynchroniser_sorties(void);

/* Fonts installed or removed while running: text is laid out again with them. */
MOTEUR_EXPORT void moteur_recharger_polices_systeme(moteur_moteur* moteur);

/* The registrar of a plug-in: "file_selector", "secure_storage", "share" or "url_launcher"; NULL
   for another name. It lives as long as the engine. */
MOTEUR_EXPORT moteur_registraire* moteur_registraire_plugin(moteur_moteur* moteur, const char* nom);
/* Registers this platform's own implementation of the registrar's plug-in (a host passes the
   registrar to it as to a plug-in library's registration function). 1 on success. */
MOTEUR_EXPORT int moteur_plugin_systeme_enregistrer(moteur_registraire* registraire);

#ifdef __cplusplus
}
#endif
