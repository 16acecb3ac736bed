// The staff stock dialog: the theoretical level of each tracked product by category, and the
// entries that record deliveries, transfers to the bar, kitchen use, losses and (managers) counts.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

// The large dialog "Stock"; completes when it closes.
QCoro::Task<> ouvrirStock(moteur::Contexte& ctx);
