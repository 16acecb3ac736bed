// Goods reception: what arrived for each stock product and the price paid, optionally against a
// purchase order, recorded as one operation that updates the stock and the purchase prices.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

// The large dialog "Livraison reçue"; completes when it closes.
QCoro::Task<> ouvrirReception(moteur::Contexte& ctx);
