// Printers installed in the Windows print spooler: listing them and sending a ticket as a raw job.
// Every spooler call runs on a short-lived worker thread, so a slow spooler never blocks the screen.
#pragma once

#include "noyau/impression/spouleur.h"
#include "noyau/impression/transport.h"

namespace impression {

class SpouleurWindows final : public TransportChercheur {
public:
    // Gives the spooler's functions, or nothing where there is no spooler; called on the worker.
    using Source = const spouleur::Fonctions* (*)();

    explicit SpouleurWindows(Source source = &spouleur::fonctionsSysteme) : m_source(source) {}

    // The printer is the one named by the printer's "adresse".
    QCoro::Task<> envoyer(Imprimante imprimante, Octets octets) override;
    // Each installed printer with its name as both `nom` and `adresse`; `liaison` is not read.
    QCoro::Task<std::vector<AppareilImprimante>> chercher(Liaison liaison) override;

    static const char* const messageSansSpouleur;

private:
    Source m_source;
};

} // namespace impression
