// The time clock: the members and their presence of the day; a member types their own code to
// clock an arrival, a break, a return or a departure, on their own sign-in or a colleague's.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

// The dialog "Pointage"; completes when it closes.
QCoro::Task<> ouvrirPointage(moteur::Contexte& ctx);

// The presence of one row of "/equipe/pointages": "Là depuis 08:05", "En pause", "Parti · 2 h 05",
// "Attendu à 09:00" or "Pas encore là".
std::string etatPointage(const Json& ligne);

// Minutes of work: "45 min" below one hour, else "2 h 05".
std::string dureeTravail(int64_t minutes);
