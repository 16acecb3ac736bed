#include "moteur/plateforme/selecteur_factice.h"

#include <stdexcept>

namespace moteur {

QCoro::Task<std::optional<QString>> SelecteurFactice::choisirChemin(QString titre,
                                                                    std::vector<FiltreFichiers> filtres) {
    titres.push_back(titre);
    filtresDemandes.push_back(filtres);
    if (echec) throw std::runtime_error("Le sélecteur de fichiers n’est pas disponible sur ce poste.");
    if (reponses.empty()) co_return std::nullopt;
    std::optional<QString> r = reponses.front();
    reponses.pop_front();
    co_return r;
}

} // namespace moteur
