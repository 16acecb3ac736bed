#include "ecrans/modules/reception.h"

QCoro::Task<> ouvrirReception(moteur::Contexte&) {
    co_return;
}
