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
const FabriquesServices& fabriquesServices() {
    return fabriques();
}

const moteur::Fournisseur<std::shared_ptr<Coffre>> coffreProvider([](moteur::Ref) -> std::shared_ptr<Coffre> {
    if (fabriques().coffre) return fabriques().coffre();
    return std::make_shared<CoffreSysteme>();
});

const moteur::Fournisseur<std::shared_ptr<Api>> apiProvider([](moteur::Ref) -> std::shared_ptr<Api> {
    if (fabriques().api) return fabriques().api();
    return std::make_shared<Api>();
});

const moteur::Fournisseur<std::shared_ptr<BaseLocale>>
    baseProvider([](moteur::Ref ref) -> std::shared_ptr<BaseLocale> {
        if (fabriques().base) return fabriques().base();
        const auto& dossiers = ref.lire(plateformeProvider)->dossiers;
        if (!dossiers) return std::make_shared<BaseLocale>();
        const QString documents = dossiers->documents();
        return std::make_shared<BaseLocale>(
            QDir(documents).filePath(QStringLiteral("brasto.sqlite")).toStdString());
    });
