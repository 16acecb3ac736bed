/*
 * Builds two small pieces shared by the purchasing tabs: a product's display name and a
 * fixed-width digit box bound to a text controller the caller owns.
 */
#include "patron/achats/page_achats.h"

#include "patron/achats/pieces_achats.h"

#include "noyau/lecture.h"
#include "ui/champs.h"

#include "moteur/elements/disposition.h"

using namespace moteur;

namespace achats {

std::string nomProduit(const Json& produit) {
    std::string unite = lecture::texte(produit, "unite");
    // Example: nom "Farine" with no unite gives "Farine (unité)".
    if (unite.empty()) unite = "unité";
    return lecture::texte(produit, "nom") + " (" + unite + ")";
}

PtrElement boite(ControleurTexte& c, const std::string& indication, double largeur, Cle cle,
                 std::string libelle) {
    // Only the width is fixed; the height comes from the box, at least 48. The box keeps the
    // controller's address, which Controleurs keeps stable by holding each controller in a
    // unique_ptr.
    return cree<BoiteTaillee>(largeur, std::nullopt,
                              cree<BoiteSaisie>(ChampsBoiteSaisie{.controleur = &c,
                                                                  .indication = indication,
                                                                  .hauteurMin = 48,
                                                                  .chiffres = true,
                                                                  .libelle = std::move(libelle)},
                                                std::move(cle)));
}

} // namespace achats
