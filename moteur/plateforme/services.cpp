/*
 * Maps each plug-in name to one member. installerSysteme creates this platform's implementation,
 * replacing any earlier one, and installe tells whether that member is set.
 */
#include "moteur/plateforme/services.h"

#include "moteur/plateforme/selecteur_portail.h"

namespace moteur {

bool ServicesPlateforme::installerSysteme(std::string_view nom) {
    // Names are compared exactly, so "Share" is an unknown name.
    if (nom == "file_selector")
        selecteur = std::make_shared<SelecteurPortail>();
    else if (nom == "secure_storage")
        stockage = stockageSecuriseSysteme();
    else if (nom == "share")
        partage = std::make_shared<PartageBureau>();
    else if (nom == "url_launcher")
        liens = std::make_shared<OuvreurLiensSysteme>();
    else
        return false;
    return true;
}

bool ServicesPlateforme::installe(std::string_view nom) const {
    if (nom == "file_selector") return selecteur != nullptr;
    if (nom == "secure_storage") return stockage != nullptr;
    if (nom == "share") return partage != nullptr;
    if (nom == "url_launcher") return liens != nullptr;
    return false;
}

} // namespace moteur
