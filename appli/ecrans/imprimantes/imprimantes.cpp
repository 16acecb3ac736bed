#include "ecrans/imprimantes/imprimantes.h"

QCoro::Task<> ouvrirImprimantes(moteur::Contexte& ctx) {
    (void)ctx;
    co_return;
}
