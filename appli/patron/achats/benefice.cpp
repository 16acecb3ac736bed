/*
 * Shows an estimated profit for a chosen period. The state keeps a period key, debutPeriode turns
 * it into a start date, and a read of base/benefice between that date and today feeds corps, which
 * lays out the response. The read element is keyed by its path, so picking another period gives a
 * different path and key. Every figure comes from the server's integer fields; missing ones count
 * as zero.
 */
#include "patron/achats/page_achats.h"

#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "patron/achats/pieces_achats.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/offres/page_offres.h"
#include "theme/jetons.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"

#include <memory>

using namespace moteur;
namespace P = CouleursPatron;

namespace achats {

// Returns the start date in ISO form. "mois" gives the first of today's month, "30" goes back 29
// days and any other key goes back 6, so today is one of the days counted (key "7" spans today
// minus 6 through today). Today's text comes back unchanged when it can't be read.
std::string debutPeriode(const std::string& cle, const std::string& aujourdhui) {
    const auto jour = jours::lire(aujourdhui);
    if (!jour) return aujourdhui;
    if (cle == "mois") return jours::isoDuJour(jours::premierDuMois(*jour));
    return jours::isoDuJour(jours::decaler(*jour, -((cle == "30" ? 30 : 7) - 1)));
}

namespace {

// Puts a label and an amount on one row, with the label taking the free width. fort gives a bold
// label and a size-18 amount instead of a grey label and size 15.
PtrElement ligneMontant(const std::string& libelle, const std::string& montant, bool fort = false) {
    return cree<Rembourrage>(
        Marges{0, 4, 0, 4},
        rangee({cree<Etendu>(fort ? patron::texteGras(libelle) : gris(libelle, 15)), espace(8, 0), patron::texteGras(montant, jetons::t(fort ? 18 : 15))}, 0,
               AlignementTransversal::centre));
}

class EtatBenefice : public StateDe<Benefice> {
public:
    // Period key shared with the Choix below; one of "7", "30" or "mois".
    std::string periode = "7";

    PtrElement construire(Contexte&) override {
        const std::string aujourdhui = jours::isoDuJour(jours::aujourdhui());
        const std::string depuis = debutPeriode(periode, aujourdhui);
        const std::string chemin =
            chemins::avecRequete(element().base + "/benefice", {{"depuis", depuis}, {"jusqu", aujourdhui}});
        return pile({cree<Choix>(Options{{"7", "7 jours"}, {"30", "30 jours"}, {"mois", "Ce mois"}}, periode,
                                 std::vector<std::string>{},
                                 [g = garde(), this](const std::string& v) {
                                     // Only changes the period while the guard from garde() still
                                     // holds.
                                     if (g) modifier([&] { periode = v; });
                                 },
                                 "periode:"),
                     espace(0, 16),
                     controle::selonLecture({chemin, 0}, [](const Json& v) { return corps(v); }, Cle(chemin))});
    }

private:
    static PtrElement corps(const Json& r) {
        // Anything but an object is refused by throwing.
        if (!r.is_object()) throw std::runtime_error("objet attendu");
        const auto n = [&r](const char* cle) { return lecture::entier(r, cle).value_or(0); };
        Enfants lignes;
        // A non-zero cost of sales means some dishes have recipes, so the warning names the sales
        // left uncounted. A zero cost means none do, and the whole profit figure is too high.
        if (n("ventes_sans_recette") > 0) {
            const std::string t =
                n("cout_des_ventes") != 0
                    ? format::montant(n("ventes_sans_recette")) +
                          " de ventes sans fiche recette : leur coût n’est pas compté. Ajoutez les recettes dans l’onglet « Marges »."
                    : std::string("Aucune fiche recette : le coût des plats n’est pas compté, le chiffre ci-dessous est trop "
                                  "haut. Ajoutez les recettes dans l’onglet « Marges ».");
            lignes.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{.texte = t, .ton = patron::TonAlerte::attente},
                                                        Cle("alerte-recettes")));
        }
        const std::int64_t benefice = n("benefice_estime");
        // A negative profit is drawn in red.
        lignes.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
            .contenu = pile({gris("Bénéfice estimé", 14),
                             texte(format::montant(benefice),
                                   {.style = jetons::texte(jetons::t36, {.couleur = benefice < 0 ? P::rouge : P::encre, .titre = true})},
                                   Cle("benefice-estime")),
                             espace(0, 8), ligneMontant("Ventes", format::montant(n("ventes"))),
                             ligneMontant("Coût des plats vendus", "\u2212 " + format::montant(n("cout_des_ventes"))),
                             ligneMontant("Marge brute", format::montant(n("marge_brute")), true),
                             ligneMontant("Dépenses de caisse", "\u2212 " + format::montant(n("depenses_caisse"))), espace(0, 8),
                             gris("Une estimation pour piloter, pas une comptabilité. Achats livrés sur la période : " +
                                      format::montant(n("achats_livres")) + ".",
                                  13)})}));
        Enfants plats;
        for (const Json& p : lecture::objets(r, "plats")) {
            // A dish with no "marge" shows "sans recette" in muted text instead of an amount.
            const auto m = lecture::entier(p, "marge");
            plats.push_back(cree<Rembourrage>(
                Marges{0, 6, 0, 6},
                rangee({cree<Etendu>(pile({patron::texteGras(lecture::texte(p, "nom")),
                                           gris(std::to_string(lecture::entier(p, "quantite").value_or(0)) + " vendus · " +
                                                    format::montant(lecture::entier(p, "ventes").value_or(0)),
                                                13)})),
                        espace(8, 0), m ? patron::texteGras(format::montant(*m)) : patron::texteGras("sans recette", jetons::t(15), P::attenue)},
                       0, AlignementTransversal::centre)));
        }
        // The dishes card is left out when the list is empty.
        if (!plats.empty())
            lignes.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = "Ce qui rapporte le plus", .contenu = cree<patron::ListeSeparee>(std::move(plats))}));
        return pile(std::move(lignes), 12);
    }
};

} // namespace

// Each Benefice gets a fresh state that starts on the seven-day period.
std::unique_ptr<State> Benefice::creerEtat() const {
    return std::make_unique<EtatBenefice>();
}

} // namespace achats
