#include "etat/imprimantes.h"

#include "noyau/impression/liste_imprimantes.h"
#include "noyau/impression/reglages.h"

using impression::Imprimante;

ImprimantesNotifier::ImprimantesNotifier() = default;
ImprimantesNotifier::~ImprimantesNotifier() = default;

QCoro::Task<std::vector<Imprimante>> ImprimantesNotifier::construire() {
    co_return std::vector<Imprimante>{};
}

QCoro::Task<> ImprimantesNotifier::enregistrer(Imprimante imprimante) {
    (void)imprimante;
    co_return;
}

QCoro::Task<> ImprimantesNotifier::retirer(std::string id) {
    (void)id;
    co_return;
}
