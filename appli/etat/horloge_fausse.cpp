/*
 * Mirrors the API client's wrong-clock flag as this notifier's state, following its change signal.
 * While the flag is true, suivre keeps a 30 s timer that asks the client to look at the clock
 * again; when the flag is false, the timer is cancelled.
 */
#include "etat/horloge_fausse.h"

#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"

#include <chrono>

const moteur::FournisseurNotifier<HorlogeFausse> horlogeFausseProvider;

bool HorlogeFausse::construire() {
    auto api = ref().lire(apiProvider);
    const std::weak_ptr<Api> faible = api;
    QObject::disconnect(m_connexion);
    m_connexion =
        QObject::connect(api.get(), &Api::horlogeFausseChange, api.get(), [this, faible](bool valeur) {
            suivre(faible, valeur);
            poserEtat(valeur);
        });
    suivre(faible, api->horlogeFausse());
    return api->horlogeFausse();
}

HorlogeFausse::~HorlogeFausse() {
    QObject::disconnect(m_connexion);
}

void HorlogeFausse::suivre(const std::weak_ptr<Api>& api, bool fausse) {
    // Cancelling first means at most one re-check timer exists, even when construire and the
    // signal both call suivre.
    m_revue.annuler();
    if (!fausse) return;
    m_revue = moteur::Minuterie(
        std::chrono::seconds(30),
        [api] {
            if (const auto a = api.lock()) a->revoirHorloge();
        },
        true);
}
