#include "etat/services.h"

#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"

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
    baseProvider([](moteur::Ref) -> std::shared_ptr<BaseLocale> {
        if (fabriques().base) return fabriques().base();
        return std::make_shared<BaseLocale>();
    });
