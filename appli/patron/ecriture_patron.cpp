/*
 * Three entry points share one write path. The coroutine form calls the owner Api and turns any
 * thrown failure into an error toast and an empty result. On success it shows the optional success
 * toast and rereads the listed owner reads while the container lives. The control form runs that
 * coroutine as the occupation's task and calls the follow-up only on success while the screen
 * remains. The sheet form closes the sheet with true once an answer came back.
 */
#include "patron/ecriture_patron.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "patron/kit/feuille.h"
#include "ui/occupation.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"

QCoro::Task<std::optional<Json>> ecrirePatron(moteur::Conteneur& conteneur, EcriturePatron ecriture) {
    const Annonces annonces = annoncesDe(conteneur);
    std::shared_ptr<Api> api = conteneur.lire(apiPatronProvider);
    // The guard is taken before the await, so the rereads are skipped if the container is gone by
    // the time the answer arrives.
    const moteur::Garde vivant = conteneur.garde();
    std::optional<Json> reponse;
    try {
        reponse = co_await api->appeler(ecriture.methode, ecriture.chemin, ecriture.corps);
    } catch (...) {
        annonces.erreur(texteErreur(std::current_exception()));
        co_return std::nullopt;
    }
    if (ecriture.succes) annonces.succes(*ecriture.succes);
    if (vivant)
        for (const CleLecture& cle : ecriture.relire)
            relirePatron(conteneur, cle);
    co_return reponse;
}

bool ecrirePatron(Occupation& occupation, moteur::Conteneur& conteneur, EcriturePatron ecriture,
                  std::function<void(const Json&)> suite) {
    const moteur::Garde ecran = occupation.garde();
    return occupation.lancer([&conteneur, ecriture = std::move(ecriture), suite = std::move(suite),
                              ecran]() -> moteur::TacheLiee {
        const std::optional<Json> reponse = co_await ecrirePatron(conteneur, ecriture);
        if (reponse && ecran && suite) suite(*reponse);
    });
}

QCoro::Task<bool> ecrireEtFermer(moteur::State& feuille, EcriturePatron ecriture) {
    const moteur::Garde g = feuille.garde();
    const std::optional<Json> reponse =
        co_await ecrirePatron(moteur::PorteeEtat::de(feuille.contexte()), std::move(ecriture));
    const bool ecrit = reponse.has_value();
    if (ecrit && g) patron::fermerFeuille(feuille.contexte(), true);
    co_return ecrit;
}
