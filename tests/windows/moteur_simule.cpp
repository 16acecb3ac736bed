// Test stand-in of the engine's shared library for the Windows host: the C embedding interface in
// plain Win32. It records every call in "journal.txt" beside the library, one line each, and plays
// an engine: its view is a window, its first frame comes from a posted message, after which it
// shows what the host did (window visible, rectangle, client area) and, as a user would, sends
// the host a font change then closes the window.
#include "moteur/integration/embarquement.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Set by DllMain on process attach; noter uses it to find the folder beside the library, and
// moteur_vue_creer uses it as the instance of the view's window class.
HMODULE g_module = nullptr;
// Assigned only when moteur_creer fails; moteur_derniere_erreur hands out its buffer, which stays
// valid until the next assignment.
std::string g_erreur;

// The single next-frame callback: a new registration replaces the pending one, and produireImage
// clears it before calling it.
struct Rappel {
    void (*fonction)(void*) = nullptr;
    void* donnees = nullptr;
};

// Opens and closes journal.txt on every call, so each line is on disk before the next call; if the
// file cannot be opened, the line is dropped without notice. The path is the module's path up to
// its last backslash plus the name, e.g. C:\x\moteur.dll gives C:\x\journal.txt.
void noter(const char* format, ...) {
    wchar_t chemin[MAX_PATH];
    const DWORD n = GetModuleFileNameW(g_module, chemin, MAX_PATH);
    std::wstring fichier(chemin, n);
    fichier = fichier.substr(0, fichier.find_last_of(L'\\') + 1) + L"journal.txt";
    FILE* f = _wfopen(fichier.c_str(), L"ab");
    if (!f) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(f, format, arguments);
    va_end(arguments);
    std::fputc('\n', f);
    std::fclose(f);
}

// Posted by moteur_vue_redessiner with the moteur_vue pointer in lparam, so the frame runs later
// from the message loop, not inside the redraw call.
constexpr UINT kImage = WM_APP + 1;
// A message the engine answers itself (with 42): the host must not see it.
constexpr UINT kMessagePropre = WM_APP + 7;
constexpr const wchar_t* kClasseVue = L"MoteurSimuleVue";

} // namespace

struct moteur_registraire {
    const char* nom;
};

// The four registrar names are fixed and searched by moteur_registraire_plugin; premiereImage
// stays true until the first frame has played the scripted sequence.
struct moteur_moteur {
    moteur_registraire registraires[4] = {{"file_selector"}, {"secure_storage"}, {"share"}, {"url_launcher"}};
    Rappel rappel;
    bool premiereImage = true;
};

struct moteur_vue {
    moteur_moteur* moteur;
    HWND fenetre;
};

namespace {

// The view is created without a parent, so until the host reparents it GetAncestor yields the
// desktop window and this returns false.
bool fenetreHoteVisible(HWND vue) {
    HWND hote = GetAncestor(vue, GA_PARENT);
    return hote && hote != GetDesktopWindow() && IsWindowVisible(hote);
}

// The first frame: the host's window must still be hidden; the callback shows it.
void produireImage(moteur_vue* vue) {
    noter("image hote_visible=%d", fenetreHoteVisible(vue->fenetre) ? 1 : 0);
    // The callback is copied and cleared before it is called, so it fires once and may register
    // another one for the next frame without losing it.
    Rappel r = vue->moteur->rappel;
    vue->moteur->rappel = {};
    if (r.fonction) r.fonction(r.donnees);
    // Later frames only log and run the callback; the measurements and the simulated user actions
    // happen once.
    if (!vue->moteur->premiereImage) return;
    vue->moteur->premiereImage = false;

    HWND hote = GetAncestor(vue->fenetre, GA_PARENT);
    RECT f{}, c{}, v{};
    GetWindowRect(hote, &f);
    GetClientRect(hote, &c);
    GetWindowRect(vue->fenetre, &v);
    POINT origineClient{0, 0};
    ClientToScreen(hote, &origineClient);
    noter("apres_image hote_visible=%d", fenetreHoteVisible(vue->fenetre) ? 1 : 0);
    noter("fenetre %ld %ld %ld %ld", f.left, f.top, f.right - f.left, f.bottom - f.top);
    // The client rectangle starts at 0,0, so its right and bottom are the client width and height;
    // the view fills the client area when its screen origin and size match those.
    noter("vue_remplit_client %d", v.left == origineClient.x && v.top == origineClient.y &&
                                           v.right - v.left == c.right && v.bottom - v.top == c.bottom
                                       ? 1
                                       : 0);
    wchar_t titre[64] = {};
    GetWindowTextW(hote, titre, 64);
    char utf8[128] = {};
    WideCharToMultiByte(CP_UTF8, 0, titre, -1, utf8, sizeof utf8, nullptr, nullptr);
    noter("titre %s", utf8);

    // What the system and the user do next: a font installed, a move to a monitor of 120 DPI, the
    // light or dark setting switched, a message of the engine's own; then the window is closed.
    SendMessageW(hote, WM_FONTCHANGE, 0, 0);

    // A proposed 1600 by 900 rectangle at 100,50; the apres_dpi line shows whether the host
    // adopted it.
    RECT propose{100, 50, 100 + 1600, 50 + 900};
    SendMessageW(hote, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&propose));
    GetWindowRect(hote, &f);
    noter("apres_dpi %ld %ld %ld %ld", f.left, f.top, f.right - f.left, f.bottom - f.top);

    HKEY cle;
    constexpr const wchar_t* kPersonnaliser =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    // Flips AppsUseLightTheme in the user's registry: 0 becomes 1 and any nonzero value becomes 0.
    // If the key or value is missing, nothing changes, but the colorization message below is still
    // sent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonnaliser, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &cle) ==
        ERROR_SUCCESS) {
        DWORD clair = 0, taille = sizeof clair;
        if (RegQueryValueExW(cle, L"AppsUseLightTheme", nullptr, nullptr, reinterpret_cast<BYTE*>(&clair),
                             &taille) == ERROR_SUCCESS) {
            clair = clair ? 0 : 1;
            RegSetValueExW(cle, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&clair),
                           sizeof clair);
        }
        RegCloseKey(cle);
    }
    SendMessageW(hote, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

    // The logged result is 42 only if the host passed the message to moteur_traiter_message and
    // returned its answer.
    noter("message_propre %ld", static_cast<long>(SendMessageW(hote, kMessagePropre, 0, 0)));
    // Posted rather than sent, so the close happens after this function and the window procedure
    // have returned.
    PostMessageW(hote, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK procedureVue(HWND fenetre, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kImage) {
        produireImage(reinterpret_cast<moteur_vue*>(lparam));
        return 0;
    }
    return DefWindowProcW(fenetre, message, wparam, lparam);
}

// Logs bytes as hexadecimal so any text, even text that is not valid UTF-8, fits on one line; null
// or empty gives "-", and "é" in UTF-8 gives c3a9.
void noterTexte(const char* quoi, const char* texte) {
    std::string hex;
    char octet[4];
    for (const char* p = texte ? texte : ""; *p; ++p) {
        std::snprintf(octet, sizeof octet, "%02x", static_cast<unsigned char>(*p));
        hex += octet;
    }
    noter("%s %s", quoi, hex.empty() ? "-" : hex.c_str());
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD raison, LPVOID) {
    if (raison == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

moteur_moteur* moteur_creer(const moteur_projet* projet) {
    noter("creer argc=%d", projet->argc);
    for (int i = 0; i < projet->argc; ++i)
        noterTexte("argument", projet->argv[i]);
    noter("assets %s", projet->dossier_assets);
    noter("texte %s", projet->donnees_texte);
    noter("application %s", projet->bibliotheque_appli);
    const DWORD attributs = GetFileAttributesA(projet->bibliotheque_appli);
    // Fails when the application library path does not exist or names a folder; the host then
    // reads the reason through moteur_derniere_erreur.
    if (attributs == INVALID_FILE_ATTRIBUTES || (attributs & FILE_ATTRIBUTE_DIRECTORY)) {
        g_erreur = "La bibliothèque de l’application est introuvable.";
        noter("creer echec");
        return nullptr;
    }
    return new moteur_moteur;
}

void moteur_liberer(moteur_moteur* moteur) {
    noter("liberer");
    delete moteur;
}

const char* moteur_derniere_erreur(void) {
    return g_erreur.c_str();
}

// The view is a hidden parentless popup of the requested size, and the host is expected to adopt
// it through moteur_vue_fenetre_native.
moteur_vue* moteur_vue_creer(moteur_moteur* moteur, int largeur, int hauteur) {
    noter("vue %d %d", largeur, hauteur);
    WNDCLASSW classe{};
    classe.lpfnWndProc = procedureVue;
    classe.hInstance = g_module;
    classe.lpszClassName = kClasseVue;
    // On a later call, registration fails because the class already exists; the result is ignored.
    RegisterClassW(&classe); // a second view finds it registered
    HWND fenetre = CreateWindowExW(0, kClasseVue, L"", WS_POPUP, 0, 0, largeur, hauteur, nullptr, nullptr,
                                   g_module, nullptr);
    if (!fenetre) return nullptr;
    return new moteur_vue{moteur, fenetre};
}

void moteur_vue_liberer(moteur_vue* vue) {
    if (!vue) return;
    noter("liberer_vue");
    // The window may already be gone, for instance destroyed along with its parent by the host.
    if (IsWindow(vue->fenetre)) DestroyWindow(vue->fenetre);
    delete vue;
}

uintptr_t moteur_vue_fenetre_native(moteur_vue* vue) {
    return reinterpret_cast<uintptr_t>(vue->fenetre);
}

void moteur_vue_montrer(moteur_vue* vue) {
    // SW_SHOWNA shows the view without taking activation from the host.
    ShowWindow(vue->fenetre, SW_SHOWNA);
}

void moteur_vue_plein_ecran(moteur_vue*, int) {}

void moteur_vue_redessiner(moteur_vue* vue) {
    noter("redessiner hote_visible=%d", fenetreHoteVisible(vue->fenetre) ? 1 : 0);
    PostMessageW(vue->fenetre, kImage, 0, reinterpret_cast<LPARAM>(vue));
}

int moteur_vue_enregistrer_png(moteur_vue*, const char*) {
    return 0;
}

void moteur_sur_image_suivante(moteur_moteur* moteur, void (*rappel)(void*), void* donnees) {
    noter("rappel_image");
    moteur->rappel = {rappel, donnees};
}

// Only kMessagePropre is claimed, with 1 and a result of 42; WM_FONTCHANGE is logged but returns
// 0, so the host still handles it.
int moteur_traiter_message(moteur_moteur*, void*, unsigned message, uintptr_t, intptr_t, intptr_t* resultat) {
    if (message == WM_FONTCHANGE) noter("message_vu WM_FONTCHANGE");
    if (message != kMessagePropre) return 0;
    *resultat = 42;
    return 1;
}

void moteur_recharger_polices_systeme(moteur_moteur*) {
    noter("polices");
}

// An unknown name gives null, which moteur_plugin_systeme_enregistrer turns into 0 without
// logging.
moteur_registraire* moteur_registraire_plugin(moteur_moteur* moteur, const char* nom) {
    for (moteur_registraire& r : moteur->registraires)
        if (std::string(r.nom) == nom) return &r;
    return nullptr;
}

int moteur_plugin_systeme_enregistrer(moteur_registraire* registraire) {
    if (!registraire) return 0;
    noter("plugin %s", registraire->nom);
    return 1;
}

unsigned moteur_dpi_moniteur(void* moniteur) {
    UINT x = 96, y = 96;
    // When the query fails, 96 is used; only the horizontal value is logged and returned.
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(moniteur), MDT_EFFECTIVE_DPI, &x, &y))) x = 96;
    noter("dpi %u", x);
    return x;
}

void moteur_resynchroniser_sorties(void) {
    noter("resynchroniser_sorties");
}

} // extern "C"
