/*
 * Shows every venue of the account for the current day: a row of three totals, then one tappable
 * card per venue. The read of `/patron/groupe` drives everything. The callback given to the page
 * is copied into the builder and then into each card. A tap passes the venue's id back so the
 * caller can open it.
 */
#include "patron/suivi/page_groupe.h"

#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;
namespace P = CouleursPatron;

namespace page_groupe {
namespace {

PtrElement carteEtablissement(const Json& e, const std::function<void(std::string)>& ouvrir) {
    const std::string id = lecture::texte(e, "id");
    Enfants tete{cree<Etendu>(texte(lecture::texte(e, "nom"), {.style = jetons::texteEn(jetons::t(16, 24), P::encre, 800)}))};
    // The offline badge needs the member to be a boolean false. A missing or non-boolean value
    // shows no badge.
    if (const Json* relais = lecture::membre(e, "relais_en_ligne"); relais && relais->is_boolean() && !relais->get<bool>())
        tete.push_back(cree<patron::BadgePatron>("Boîtier hors ligne", patron::TonBadge::alerte));
    Enfants lignes{rangee(std::move(tete), 8)};
    if (const std::string quartier = lecture::texte(e, "quartier"); !quartier.empty())
        lignes.push_back(texte(quartier, {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}));
    lignes.push_back(suivi::vide(6));
    lignes.push_back(texte(format::montant(lecture::entier(e, "ventes")),
                           {.style = jetons::texte(jetons::t(26, 34), {.couleur = P::encre, .titre = true})}));
    // A missing count reads as 0. The plural `s` starts at 2, so 0 and 1 commande stay singular.
    const int64_t commandes = lecture::entier(e, "commandes").value_or(0);
    lignes.push_back(texte("encaissé " + format::montant(lecture::entier(e, "encaisse")) + " · " +
                               std::to_string(commandes) + " commande" + (commandes >= 2 ? "s" : ""),
                           {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}));
    const int64_t aVerifier = lecture::entier(e, "a_verifier").value_or(0);
    const int64_t stock = lecture::entier(e, "stock_en_alerte").value_or(0);
    // The badge row and its 8 px gap are added only when at least one count is positive, and each
    // badge also needs its own count above 0.
    if (aVerifier > 0 || stock > 0) {
        Enfants badges;
        if (aVerifier > 0)
            badges.push_back(cree<patron::BadgePatron>(std::to_string(aVerifier) + " à vérifier", patron::TonBadge::attente));
        if (stock > 0)
            badges.push_back(cree<patron::BadgePatron>(
                std::to_string(stock) + " produit" + (stock >= 2 ? "s" : "") + " à commander", patron::TonBadge::alerte));
        lignes.push_back(suivi::vide(8));
        lignes.push_back(cree<RangeeRepliee>(8, std::move(badges), 0.5, false, std::nullopt, std::nullopt));
    }
    // The same action serves the tap gesture and the accessibility button. With no callback set,
    // tapping does nothing.
    auto tap = [ouvrir, id] {
        if (ouvrir) ouvrir(id);
    };
    return Semantique::bouton(lecture::texte(e, "nom"),
                              tape(cree<patron::CartePatron>(patron::ChampsCartePatron{
                                       .contenu = colonne(std::move(lignes), 0, AlignementTransversal::debut,
                                                          AlignementPrincipal::debut, TailleAxePrincipal::min)}),
                                   tap),
                              tap);
}

} // namespace
} // namespace page_groupe

PtrElement PageGroupe::construire(Contexte&) const {
    return cree<Consommateur>([ouvrir = ouvrirEtablissement](Contexte&, Surveillant& s) -> PtrElement {
        // Without an open owner session the page renders as an empty zero-size box.
        if (!std::holds_alternative<PatronOuvert>(s.surveiller(patronProvider))) return cree<BoiteTaillee>(0.0, 0.0);
        return suivi::pile(
            {cree<patron::EntetePatron>(patron::ChampsEntetePatron{.titre = "Tous mes établissements",
                                                                    .sousTitre = "La journée en cours, lieu par lieu."}),
             controle::selonLecture({"/patron/groupe", 60}, [ouvrir](const Json& g) -> PtrElement {
                 const Json& totaux = lecture::objet(g, "totaux");
                 // Three figures on one row with 8 px between them. Absent totals go to the
                 // formatter as they are, except the order count, which falls back to 0.
                 Enfants blocs{cree<Grille>(
                     3, 8,
                     Enfants{cree<patron::Chiffre>(format::montant(lecture::entier(totaux, "ventes")), "ventes"),
                             cree<patron::Chiffre>(format::montant(lecture::entier(totaux, "encaisse")), "encaissé"),
                             cree<patron::Chiffre>(std::to_string(lecture::entier(totaux, "commandes").value_or(0)),
                                                   "commandes")},
                     true)};
                 // Each venue adds 12 px of space before its card, the first one included, which
                 // separates it from the totals. The zero-margin padding carries the key built
                 // from the venue id.
                 for (const Json& e : lecture::objets(g, "etablissements")) {
                     blocs.push_back(suivi::vide(12));
                     blocs.push_back(cree<Rembourrage>(Marges{}, page_groupe::carteEtablissement(e, ouvrir),
                                                       Cle("etablissement:" + lecture::texte(e, "id"))));
                 }
                 return suivi::pile(std::move(blocs));
             })});
    });
}
