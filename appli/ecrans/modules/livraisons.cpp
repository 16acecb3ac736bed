#include "ecrans/modules/livraisons.h"

QCoro::Task<> ouvrirLivraisons(moteur::Contexte&) {
    co_return;
}

QCoro::Task<> ouvrirPreparerLivraison(moteur::Contexte&, std::string, std::string) {
    co_return;
}
