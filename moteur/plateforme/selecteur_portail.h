// File selection on Linux through the desktop portal (org.freedesktop.portal.FileChooser on the
// session bus): the desktop's own dialog, with no widget toolkit in the engine. A machine without a
// session bus or without the portal fails with a French text.
#pragma once

#include "moteur/plateforme/selecteur_fichiers.h"

namespace moteur {

class SelecteurPortail : public SelecteurFichiers {
public:
    QCoro::Task<std::optional<QString>> choisirChemin(QString titre,
                                                      std::vector<FiltreFichiers> filtres) override;
    QCoro::Task<std::vector<QString>> choisirChemins(QString titre, std::vector<FiltreFichiers> filtres) override;

    static constexpr const char* messageIndisponible =
        "Le sélecteur de fichiers n’est pas disponible sur ce poste : aucun portail de bureau ne répond.";

private:
    QCoro::Task<std::vector<QString>> choisir(QString titre, std::vector<FiltreFichiers> filtres, bool plusieurs);
};

} // namespace moteur
