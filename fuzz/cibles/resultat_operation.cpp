// The results of POST "/operations": each item is a result or std::invalid_argument, and a result's
// code and message give the text shown to staff.
#include "commun/fuzz.h"

#include "noyau/messages_refus.h"
#include "noyau/niveaux.h"
#include "noyau/operations.h"

#include <stdexcept>

namespace {

void lire(const Json& element) {
    try {
        const Resultat r = Resultat::depuis(element);
        (void)r.acceptee();
        (void)messages::messageRefus(r.code, r.message);
        if (r.etat) (void)r.etat->dump();
        if (!(Resultat::depuis(element) == r)) fuzz::echec("un résultat lu deux fois diffère");
    } catch (const std::invalid_argument&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    (void)operations::niveau(texte);
    (void)operations::roles(texte);
    (void)messages::messageRefus(texte, texte);
    const auto valeur = fuzz::lireJson(texte);
    if (!valeur) return 0;
    lire(*valeur);
    if (valeur->is_array()) {
        for (const auto& element : *valeur)
            lire(element);
    }
    return 0;
}
