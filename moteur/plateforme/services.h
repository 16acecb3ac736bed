// The platform services an application reaches through its providers. The four that a host
// registers as plug-ins stay empty until it does; haptics and folders are always there; full
// screen is set by the engine over its windows.
#pragma once

#include "moteur/plateforme/dossiers.h"
#include "moteur/plateforme/haptique.h"
#include "moteur/plateforme/liens.h"
#include "moteur/plateforme/partage.h"
#include "moteur/plateforme/plein_ecran.h"
#include "moteur/plateforme/selecteur_fichiers.h"
#include "moteur/plateforme/stockage_securise.h"

#include <memory>
#include <string_view>

namespace moteur {

struct ServicesPlateforme {
    std::shared_ptr<SelecteurFichiers> selecteur; // plug-in "file_selector"
    std::shared_ptr<StockageSecurise> stockage;   // plug-in "secure_storage"
    std::shared_ptr<Partage> partage;             // plug-in "share"
    std::shared_ptr<OuvreurLiens> liens;          // plug-in "url_launcher"
    std::shared_ptr<RetourHaptique> haptique = std::make_shared<RetourHaptique>();
    std::shared_ptr<Dossiers> dossiers = std::make_shared<DossiersSysteme>();
    std::shared_ptr<PleinEcran> pleinEcran;

    // The plug-in names, in the order a host registers them.
    static constexpr std::string_view nomsPlugins[] = {"file_selector", "secure_storage", "share",
                                                       "url_launcher"};
    // Installs this platform's own implementation of the named plug-in; false for an unknown name.
    bool installerSysteme(std::string_view nom);
    // Whether the named plug-in is installed; false for an unknown name.
    bool installe(std::string_view nom) const;
};

} // namespace moteur
