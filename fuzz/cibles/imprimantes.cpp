// The printer list stored in the device setting "imprimantes": any text either reads as a list or
// fails with std::invalid_argument; a list read back from the text it is saved as is the same list;
// each printer's test ticket encodes for its paper width, as the settings screen prints it.
#include "commun/fuzz.h"

#include "noyau/impression/imprimante.h"
#include "noyau/impression/tickets_caisse.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
    std::vector<impression::Imprimante> liste;
    try {
        liste = impression::imprimantesDepuisTexte(texte);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const std::string garde = impression::texteImprimantes(liste);
    if (impression::imprimantesDepuisTexte(garde) != liste)
        fuzz::echec("la liste des imprimantes relue diffère de la liste enregistrée : " + garde);
    for (const auto& imprimante : liste) {
        (void)impression::branchementValable(imprimante.liaison, imprimante.adresse);
        const impression::Ticket essai = impression::ticketEssai(imprimante.colonnes, imprimante.nom, "Maquis");
        (void)essai.enOctets(imprimante.colonnes, imprimante.sansAccents);
    }
    return 0;
}
