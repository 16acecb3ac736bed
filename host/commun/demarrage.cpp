/*
 * Implements the host helpers as plain functions and runs the start steps through the host's
 * EtapesDemarrage.
 */
#include "host/commun/demarrage.h"

namespace hote {

CheminsProjet cheminsProjet(std::string_view dossier, char separateur) {
    const std::string d(dossier);
    return {d, d + separateur + "icudtl.dat", d + separateur + "app.so"};
}

double echelle(unsigned dpi) {
    return dpi / 96.0;
}

Rectangle aLEchelle(Rectangle demande, unsigned dpi) {
    const double e = echelle(dpi);
    // At 120 DPI (scale 1.25) a width of 1281 gives 1601.25, truncated to 1601.
    auto tronquer = [e](int v) { return static_cast<int>(v * e); };
    return {tronquer(demande.x), tronquer(demande.y), tronquer(demande.largeur), tronquer(demande.hauteur)};
}

std::optional<bool> barreDeTitreSombre(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme) return std::nullopt;
    // 0 means apps use the dark theme, so the title bar is dark; any other value gives light.
    return *appsUseLightTheme == 0;
}

bool demarrer(EtapesDemarrage& etapes) {
    if (!etapes.creerMoteur()) return false;
    for (const char* nom : pluginsNatifs)
        etapes.enregistrerPlugin(nom);
    if (!etapes.creerVue()) return false;
    etapes.placerVue();
    etapes.montrerApresImage();
    etapes.redessiner();
    return true;
}

} // namespace hote
