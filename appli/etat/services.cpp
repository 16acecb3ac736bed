/*
 * Holds the process's service factories in a static that each container copies once through
 * FabriquesNotifier; each service provider then calls the copied factory when it is set, or builds
 * the default.
 */
#include "etat/services.h"

#include "etat/plateforme.h"

#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"

#include "moteur/etat/conteneur.h"

#include <QDir>

namespace {
FabriquesServices& fabriques() {
    static FabriquesServices f;
    return f;
}
} // namespace

void poserFabriquesServices(FabriquesServices f) {
    fabriques() = std::move(f);
}

std::shared_ptr<const FabriquesServices> FabriquesNotifier::construire() {
    return std::make_shared<const FabriquesServices>(fabriques());
}

const moteur::FournisseurNotifier<FabriquesNotifier> fabriquesProvider;

void poserFabriquesServices(moteur::Conteneur& conteneur, FabriquesServices f) {
    conteneur.lire(fabriquesProvider); // built first, so that the state set here is the one kept
    conteneur.notifier(fabriquesProvider).poserEtat(std::make_shared<const FabriquesServices>(std::move(f)));
}

const moteur::Fournisseur<std::shared_ptr<Coffre>> coffreProvider([](moteur::Ref ref) -> std::shared_ptr<Coffre> {
    const auto& f = *ref.lire(fabriquesProvider);
    if (f.coffre) return f.coffre();
    return std::make_shared<CoffreSysteme>();
});

const moteur::Fournisseur<std::shared_ptr<Api>> apiProvider([](moteur::Ref ref) -> std::shared_ptr<Api> {
    const auto& f = *ref.lire(fabriquesProvider);
    if (f.api) return f.api();
    // Without an api factory, Api's default constructor is used.
    return std::make_shared<Api>();
});

const moteur::Fournisseur<std::shared_ptr<BaseLocale>>
    baseProvider([](moteur::Ref ref) -> std::shared_ptr<BaseLocale> {
        const auto& f = *ref.lire(fabriquesProvider);
        if (f.base) return f.base();
        const auto& dossiers = ref.lire(plateformeProvider)->dossiers;
        // Without a folders service the database is built with BaseLocale's default constructor;
        // otherwise it is "brasto.sqlite" in the documents folder.
        if (!dossiers) return std::make_shared<BaseLocale>();
        const QString documents = dossiers->documents();
        return std::make_shared<BaseLocale>(
            QDir(documents).filePath(QStringLiteral("brasto.sqlite")).toStdString());
    });
