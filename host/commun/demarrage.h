// What the Windows host and the Linux launcher share, in plain C++: the engine project's paths from
// the folder "data", the window rectangle at a monitor's DPI, the title-bar theme decision and the
// order in which a host starts the engine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hote {

// The engine project's three paths, built from the folder "data" beside the program.
struct CheminsProjet {
    std::string assets;       // the engine's assets live directly in "data" (fonts in "data/polices")
    std::string donneesTexte; // "data" + "icudtl.dat"
    std::string application;  // "data" + "app.so", the application library
};
// `separateur`: '\\' on Windows, '/' elsewhere; `dossier` is written without a trailing one.
CheminsProjet cheminsProjet(std::string_view dossier, char separateur);

// A window rectangle: origin and size.
struct Rectangle {
    int x = 0;
    int y = 0;
    int largeur = 0;
    int hauteur = 0;
    bool operator==(const Rectangle&) const = default;
};

// The scale of a monitor: its DPI over 96.
double echelle(unsigned dpi);
// The rectangle asked for in device-independent units, in pixels of a monitor of that DPI: each
// value multiplied by the scale and truncated toward zero.
Rectangle aLEchelle(Rectangle demande, unsigned dpi);

// The main window's request: origin (10, 10), size 1280 x 720, in device-independent units.
inline constexpr Rectangle fenetrePrincipale{10, 10, 1280, 720};
inline constexpr const char* titreFenetre = "Brasto";

// The system's "AppsUseLightTheme" value (nothing when it cannot be read) → whether the title bar
// must be dark (true), light (false), or left as the system draws it (nothing).
std::optional<bool> barreDeTitreSombre(std::optional<std::uint32_t> appsUseLightTheme);

// The native plug-ins, by registrar name, in the order a host registers them.
inline constexpr std::array<const char*, 4> pluginsNatifs{"file_selector", "secure_storage", "share",
                                                          "url_launcher"};

// The steps of a host's start, each given by the host. `demarrer` runs them in the one order both
// hosts follow: the engine, its plug-ins (before the view: the application starts with the first
// view and may ask a plug-in at once), the view, the view placed in the host's window, the
// first-frame callback (the window is shown by it), then a redraw so that a frame follows even
// if one was drawn before the callback was set.
class EtapesDemarrage {
public:
    virtual ~EtapesDemarrage() = default;
    virtual bool creerMoteur() = 0;
    virtual void enregistrerPlugin(const char* nom) = 0;
    virtual bool creerVue() = 0;
    virtual void placerVue() = 0;
    virtual void montrerApresImage() = 0;
    virtual void redessiner() = 0;
};
// False as soon as the engine or its view cannot be created (nothing after that step runs).
bool demarrer(EtapesDemarrage& etapes);

} // namespace hote
