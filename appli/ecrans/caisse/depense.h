// Cash-outs: money taken out of the cashier's drawer, an expense paid in cash or an advance to a
// team member, recorded as one operation that the closing takes off the expected cash.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <string>

// Completes when the dialog closes.
QCoro::Task<> ouvrirDepense(moteur::Contexte& ctx, std::string caisse);
