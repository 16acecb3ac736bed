// The device's printer list as the screens and services see it: loaded once from the device
// settings, then changed only by saving or removing one printer; every reader goes through it.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "noyau/impression/imprimante.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <string>
#include <vector>

namespace impression {
class ListeImprimantes;
class Reglages;
} // namespace impression

class ImprimantesNotifier : public moteur::NotifierAsync<std::vector<impression::Imprimante>> {
public:
    ImprimantesNotifier();
    ~ImprimantesNotifier() override;

    // An absent setting is an empty list; a stored text that is not an array of printer objects
    // is the provider's error (the text stays as it is).
    QCoro::Task<std::vector<impression::Imprimante>> construire() override;

    // Both wait for the loaded list first, so a list that cannot be read is never overwritten;
    // both fail towards the caller when the list cannot be loaded or the write fails, and then
    // leave the state as it was.
    QCoro::Task<> enregistrer(impression::Imprimante imprimante);
    QCoro::Task<> retirer(std::string id);

private:
    impression::ListeImprimantes& liste();

    std::unique_ptr<impression::Reglages> m_reglages;
    std::unique_ptr<impression::ListeImprimantes> m_liste;
};

// One instance for the life of the application, loaded on first use.
inline const moteur::FournisseurNotifierAsync<ImprimantesNotifier> imprimantesProvider;
