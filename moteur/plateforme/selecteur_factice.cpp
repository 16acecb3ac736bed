/*
 * Each call records its title and filters, then throws when `echec` is set, or else answers the
 * next queued entry. choisirChemins falls back to the base version when `plusieurs` is empty.
 */
#include "moteur/plateforme/selecteur_factice.h"

#include <stdexcept>

namespace moteur {

QCoro::Task<std::optional<QString>> SelecteurFactice::choisirChemin(QString titre,
                                                                    std::vector<FiltreFichiers> filtres) {
    // Recorded before the failure check, so a failed call is still seen by the test.
    titres.push_back(titre);
    filtresDemandes.push_back(filtres);
    if (echec) throw std::runtime_error("Le sélecteur de fichiers n’est pas disponible sur ce poste.");
    // An empty queue answers as a cancelled selection.
    if (reponses.empty()) co_return std::nullopt;
    std::optional<QString> r = reponses.front();
    reponses.pop_front();
    co_return r;
}

QCoro::Task<std::vector<QString>> SelecteurFactice::choisirChemins(QString titre,
                                                                  std::vector<FiltreFichiers> filtres) {
    // The base version calls choisirChemin once, which records the call and takes from `reponses`,
    // so nothing is recorded twice here.
    if (plusieurs.empty()) co_return co_await SelecteurFichiers::choisirChemins(std::move(titre), std::move(filtres));
    titres.push_back(titre);
    filtresDemandes.push_back(filtres);
    if (echec) throw std::runtime_error("Le sélecteur de fichiers n’est pas disponible sur ce poste.");
    std::vector<QString> r = std::move(plusieurs.front());
    plusieurs.pop_front();
    co_return r;
}

} // namespace moteur
