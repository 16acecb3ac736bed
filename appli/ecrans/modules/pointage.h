// The time clock: the members and their presence of the day; a member types their own code to
// clock an arrival, a break, a return or a departure, on their own sign-in or a colleague's.
#pragma once

#include "noyau/horaires.h"
#include "noyau/json.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

// The dialog "Pointage"; completes when it closes.
QCoro::Task<> ouvrirPointage(moteur::Contexte& ctx);
