// Whether the device's clock is wrong, as the API client last found it (`Api::horlogeFausse`),
// following its changes: the banner then tells the staff to set the date and time.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"

#include <QMetaObject>

class HorlogeFausse : public moteur::Notifier<bool> {
public:
    bool construire() override;
    ~HorlogeFausse() override;

private:
    QMetaObject::Connection m_connexion;
};

extern const moteur::FournisseurNotifier<HorlogeFausse> horlogeFausseProvider;
