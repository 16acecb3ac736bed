#include "ecrans/stock/stock.h"

QCoro::Task<> ouvrirStock(moteur::Contexte&) {
    co_return;
}
