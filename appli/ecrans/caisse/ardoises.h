// The "Ardoises" dialog of the register: who owes the venue money, and the repayment of one tab
// into the cashier's register.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <string>

// Completes when the dialog closes.
QCoro::Task<> ouvrirArdoises(moteur::Contexte& ctx, std::string caisse);
