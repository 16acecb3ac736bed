// Test double of the file selector: answers the paths queued by the test, in order (nothing once
// the queue is empty, as a cancelled selection), or fails as a missing platform selector.
#pragma once

#include "moteur/plateforme/selecteur_fichiers.h"

#include <deque>

namespace moteur {

class SelecteurFactice : public SelecteurFichiers {
public:
    QCoro::Task<std::optional<QString>> choisirChemin(QString titre,
                                                      std::vector<FiltreFichiers> filtres) override;
    // Takes the next list of `plusieurs` when there is one, else answers as a one-file platform.
    QCoro::Task<std::vector<QString>> choisirChemins(QString titre, std::vector<FiltreFichiers> filtres) override;

    std::deque<std::optional<QString>> reponses;
    std::deque<std::vector<QString>> plusieurs;
    bool echec = false;
    // What each call asked for.
    std::vector<QString> titres;
    std::vector<std::vector<FiltreFichiers>> filtresDemandes;
};

} // namespace moteur
