// The three process-wide services of the device: secure storage, the server API client and the
// local database. Each is made on first read and lives as long as the state container.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"

#include <functional>
#include <memory>

class Api;
class BaseLocale;
class Coffre;
class QNetworkAccessManager;

namespace moteur {
class Conteneur;
}

// How the services are made. An empty member keeps the default: the platform's secure storage,
// `Api()` on the build's server address, "brasto.sqlite" in the platform's documents folder. Tests and the
// demo against the fake venue server replace them; the owner space's client and `Api` too.
struct FabriquesServices {
    std::function<std::shared_ptr<Coffre>()> coffre;
    std::function<std::shared_ptr<Api>()> api;
    std::function<std::shared_ptr<BaseLocale>()> base;
    // The owner space's HTTP client and its `Api` on that client (no relay box, no member token).
    std::function<std::shared_ptr<QNetworkAccessManager>()> clientPatron;
    std::function<std::shared_ptr<Api>(QNetworkAccessManager*)> apiPatron;
};

// The process's factories: what every container starts with (the application, the demo, the
// benchmarks). Set before the first read of the providers (containers made afterwards use them).
void poserFabriquesServices(FabriquesServices fabriques);

// The factories of one container: the process's as they were when it first read them, unless the
// container was given its own (a test's) before it made any service.
class FabriquesNotifier : public moteur::Notifier<std::shared_ptr<const FabriquesServices>> {
public:
    std::shared_ptr<const FabriquesServices> construire() override;
};
extern const moteur::FournisseurNotifier<FabriquesNotifier> fabriquesProvider;
void poserFabriquesServices(moteur::Conteneur& conteneur, FabriquesServices fabriques);

extern const moteur::Fournisseur<std::shared_ptr<Coffre>> coffreProvider;
extern const moteur::Fournisseur<std::shared_ptr<Api>> apiProvider;
// The database is closed (after its pending statements) when the container is disposed.
extern const moteur::Fournisseur<std::shared_ptr<BaseLocale>> baseProvider;
