#include "ecrans/page_provisoire.h"

#include "ecrans/commun/entete.h"
#include "etat/appli_notifier.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/page_titre.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {

// "Chez Essai · Caisse 1" on a ready device; nothing otherwise.
std::string sousTitre(const EtatAppli& etat) {
    const Pret* pret = pretDe(etat);
    if (!pret) return "";
    std::string venue, appareil;
    try {
        venue = pret->configuration.nomEtablissement();
        appareil = pret->appareil.nom();
    } catch (const std::exception&) {
    }
    if (venue.empty() || appareil.empty()) return venue + appareil;
    return venue + " · " + appareil;
}

} // namespace

PtrElement pageProvisoire(std::string titre) {
    PtrElement corps = boite(
        {.alignement = Alignement::centre(),
         .remplissage = Marges::toutes(20),
         .enfant = texte(texteBientot,
                         {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600}),
                          .alignement = AlignementTexte::centre})});
    return cree<Consommateur>([titre = std::move(titre), corps](Contexte&, Surveillant& s) -> PtrElement {
        return boite({.couleur = Couleurs::fond.rgba(),
                      .enfant = colonne(
                          {cree<Entete>(titre, sousTitre(s.surveiller(appliProvider))), cree<Etendu>(corps)},
                          0, AlignementTransversal::etirer)});
    });
}
