// Home deliveries: the list that follows each delivery from "À livrer" to "Livrée", and the form
// that sends a takeaway order out for delivery.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <string>

// The large dialog "Livraisons"; completes when it closes.
QCoro::Task<> ouvrirLivraisons(moteur::Contexte& ctx);
// The form "Livrer la commande" for the order `commande`, described by its `reference`; completes
// when it closes.
QCoro::Task<> ouvrirPreparerLivraison(moteur::Contexte& ctx, std::string commande, std::string reference);
