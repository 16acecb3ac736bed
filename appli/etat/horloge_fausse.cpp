#include "etat/horloge_fausse.h"

#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"

const moteur::FournisseurNotifier<HorlogeFausse> horlogeFausseProvider;

bool HorlogeFausse::construire() {
    auto api = ref().lire(apiProvider);
    QObject::disconnect(m_connexion);
    m_connexion = QObject::connect(api.get(), &Api::horlogeFausseChange, api.get(),
                                   [this](bool valeur) { poserEtat(valeur); });
    return api->horlogeFausse();
}

HorlogeFausse::~HorlogeFausse() {
    QObject::disconnect(m_connexion);
}
