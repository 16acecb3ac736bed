// The printer set-up of this device: the list of its ticket printers, the form that adds, edits
// and removes one, and the test page.
#pragma once

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

// Opens the set-up as a stacked dialog; completes when it closes; reports no failure.
QCoro::Task<> ouvrirImprimantes(moteur::Contexte& ctx);
