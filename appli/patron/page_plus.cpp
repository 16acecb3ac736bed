/*
 * Builds the owner's "Plus" page as tiles: one per visible section, then, for an account with
 * several venues, the all-venues tile and a switch tile for each other venue, then sign-out and,
 * while sortiePatronProvider is true, a way back to the restaurant application. Each tile is a
 * rounded white box wrapped as a semantic button. Actions that change the session notify
 * patronProvider through the container found at build time, under the Occupation given by
 * AvecOccupation.
 */
#include "patron/page_plus.h"

#include "etat/patron.h"
#include "noyau/lecture.h"
#include "patron/kit/elements.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;
namespace P = CouleursPatron;

const Fournisseur<bool> sortiePatronProvider([](Ref) { return true; });

namespace {

// couleur, when set, replaces both the blue icon colour and the ink text colour; surLeWeb only
// changes the spoken label.
struct Case {
    std::string icone;
    std::string libelle;
    std::function<void()> action;
    std::optional<QColor> couleur;
    bool surLeWeb = false;
    std::string cle;
};

// The box is at least 56 px tall, and the label takes the width left after the 20 px icon and the
// 12 px gap.
PtrElement tuile(const Case& c) {
    PtrElement corps = boite(
        {.alignement = Alignement::centreGauche(),
         .remplissage = Marges::symetriques(16, 14),
         .decoration = DecorationBoite{.couleur = P::blanc.rgba(), .rayons = Rayons::tous(14)},
         .contraintes = Contraintes{0, infini, 56, infini},
         .enfant = rangee({cree<Icone>(c.icone, 20, std::nullopt, c.couleur.value_or(P::bleu)),
                           cree<BoiteTaillee>(12.0, std::nullopt),
                           cree<Etendu>(texte(c.libelle, {.style = jetons::texte(
                                                              jetons::t(16), {.couleur = c.couleur.value_or(P::encre),
                                                                              .graisse = 800})}))})},
        Cle(c.cle));
    // A button; one that opens in the browser says so.
    return Semantique::bouton(c.surLeWeb ? c.libelle + ", s’ouvre dans le navigateur" : c.libelle,
                              tape(corps, c.action), c.action);
}

} // namespace

PtrElement PagePlus::construire(Contexte&) const {
    // Switching venue, signing out and going back run one at a time.
    return cree<AvecOccupation>([aller = aller](Contexte&, Occupation& occupation) -> PtrElement {
    return cree<Consommateur>([aller, &occupation](Contexte& c, Surveillant& s) -> PtrElement {
        const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
        if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
        const bool extras = s.surveiller(rubriquesAppliProvider);
        const bool sortie = s.surveiller(sortiePatronProvider);
        Conteneur* conteneur = &PorteeEtat::de(c);

        std::vector<Case> cases;
        // A section not hosted in the app is marked as opening in the browser; each key is
        // "rubrique:" plus the section path.
        for (const Rubrique& r : rubriquesVisibles(ouvert->role(), extras, ouvert->boutique()))
            cases.push_back({r.icone, r.titre, [aller, r] { aller(r); }, std::nullopt, !rubriques::hebergee(r.chemin),
                             "rubrique:" + r.chemin});
        if (ouvert->etablissements.size() > 1) {
            const Rubrique& groupe = rubriques::groupe();
            cases.push_back({groupe.icone, groupe.titre, [aller, groupe] { aller(groupe); }, std::nullopt, false,
                             "rubrique:/groupe"});
            for (const Json& e : ouvert->etablissements) {
                const std::string id = lecture::texte(e, "id");
                // The venue already open gets no switch tile, so an account with three venues
                // shows two.
                if (id == lecture::texte(ouvert->etab(), "id")) continue;
                cases.push_back({groupe.icone, "Passer à " + lecture::texte(e, "nom"),
                                 occupation.sur([conteneur, id] {
                                     return conteneur->notifier(patronProvider).choisirEtablissement(id);
                                 }),
                                 std::nullopt, false, "passer:" + id});
            }
        }
        cases.push_back({icones::sortie, "Me déconnecter",
                         occupation.sur([conteneur] { return conteneur->notifier(patronProvider).deconnecter(); }),
                         P::rougeFonce, false, "deconnecter"});
        if (sortie)
            cases.push_back({icones::retour, "Revenir à l’appli du restaurant",
                             occupation.sur([conteneur] { return conteneur->notifier(patronProvider).fermer(); }),
                             std::nullopt, false, "revenir"});

        // Two tiles to a row from 640 px, the last row of an odd count half empty.
        const bool deux = DonneesMedia::de(c).taille.largeur >= 640;
        // The subtitle is the account name, left out when that name is empty.
        Enfants lignes{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
            .titre = "Toutes les rubriques",
            .sousTitre = ouvert->nomCompte().empty() ? std::nullopt : std::optional(ouvert->nomCompte())})};
        Enfants tuiles;
        // With two per row i steps by 2: for 5 tiles the rows hold tiles 0 and 1, 2 and 3, then 4
        // with an empty box at its right. An 8 px gap goes between rows.
        for (size_t i = 0; i < cases.size(); i += deux ? 2 : 1) {
            if (!tuiles.empty()) tuiles.push_back(cree<BoiteTaillee>(std::nullopt, 8.0));
            if (!deux) {
                tuiles.push_back(tuile(cases[i]));
                continue;
            }
            PtrElement droite = i + 1 < cases.size() ? tuile(cases[i + 1]) : cree<BoiteTaillee>(0.0, 0.0);
            // HauteurIntrinseque with stretched cross alignment makes both tiles of a row as tall
            // as the taller one.
            tuiles.push_back(cree<HauteurIntrinseque>(
                rangee({cree<Etendu>(tuile(cases[i])), cree<BoiteTaillee>(8.0, std::nullopt), cree<Etendu>(droite)}, 0,
                       AlignementTransversal::etirer)));
        }
        lignes.push_back(colonne(std::move(tuiles), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                 TailleAxePrincipal::min));
        return colonne(std::move(lignes), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                       TailleAxePrincipal::min);
    });
    });
}
