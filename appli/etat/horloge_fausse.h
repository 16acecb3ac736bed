// Whether the device's clock is wrong, as the API client last found it (`Api::horlogeFausse`),
// following its changes: the banner then tells the staff to set the date and time. While it holds,
// the client looks at the clock again every 30 s, so that it goes once the date is set right even
// when no request is made.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "moteur/execution/minuterie.h"

#include <QMetaObject>

#include <memory>

class Api;

class HorlogeFausse : public moteur::Notifier<bool> {
public:
    bool construire() override;
    ~HorlogeFausse() override;

private:
    void suivre(const std::weak_ptr<Api>& api, bool fausse);

    QMetaObject::Connection m_connexion;
    moteur::Minuterie m_revue;
};

extern const moteur::FournisseurNotifier<HorlogeFausse> horlogeFausseProvider;
