// The read-only views over the server's JSON: a member, this device and the venue configuration,
// built on any value and on each value one level down (a list of members, the members of the
// configuration answer). A read either gives its value or throws ErreurType, never anything else.
#include "commun/fuzz.h"

#include "noyau/modeles.h"

#include <functional>
#include <memory>

namespace {

void lire(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErreurType&) {
    }
}

void vues(const Json& valeur) {
    auto partage = std::make_shared<const Json>(valeur);
    const Membre membre(partage);
    lire([&] { (void)membre.id(); });
    lire([&] { (void)membre.role(); });
    lire([&] { (void)membre.nom(); });
    lire([&] { (void)membre.chef(); });
    const Appareil appareil(partage);
    lire([&] { (void)appareil.id(); });
    lire([&] { (void)appareil.type(); });
    lire([&] { (void)appareil.nom(); });
    const Configuration configuration(partage);
    lire([&] { (void)configuration.etablissement().dump(); });
    lire([&] { (void)configuration.idEtablissement(); });
    lire([&] { (void)configuration.nomEtablissement(); });
    lire([&] { (void)configuration.boutique(); });
    lire([&] { (void)configuration.autorite(); });
    lire([&] { (void)configuration.adresseRelais(); });
    lire([&] { (void)configuration.empreinteRelais(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    const auto valeur = fuzz::lireJson(texte);
    if (!valeur) return 0;
    vues(*valeur);
    if (valeur->is_structured()) {
        for (const auto& element : *valeur)
            vues(element);
    }
    return 0;
}
