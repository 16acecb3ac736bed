/*
 * Keeps one process-wide ServicesPlateforme that poserServicesPlateforme replaces; each provider
 * build copies it into an immutable shared snapshot.
 */
#include "etat/plateforme.h"

namespace {
moteur::ServicesPlateforme& poses() {
    static moteur::ServicesPlateforme s;
    return s;
}
} // namespace

void poserServicesPlateforme(moteur::ServicesPlateforme services) {
    poses() = std::move(services);
}

const moteur::Fournisseur<std::shared_ptr<const moteur::ServicesPlateforme>> plateformeProvider(
    [](moteur::Ref) { return std::make_shared<const moteur::ServicesPlateforme>(poses()); });
