/*
 * Builds the owner's sales detail page. The state keeps the chosen period key, which starts at
 * "7", and shows three buttons that change it. On each build, ventes::periode turns that key and
 * today's date into a "depuis"/"jusqu" range for the owner's "/rapports/detail" read. corps then
 * turns the JSON answer into bar cards: by hour, weekday, category, dish, staff member and means
 * of payment. A tap changes the key inside modifier, which rebuilds the page and runs the read
 * again with the new range.
 */
#include "patron/suivi/page_ventes.h"

#include "noyau/libelles.h"
#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/rangees.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

#include <algorithm>

using namespace moteur;
namespace P = CouleursPatron;

namespace ventes {

// Both ends are inclusive. For "30" with today "2025-03-15", shifting back 29 days gives
// ("2025-02-14", "2025-03-15"). Any key other than "30" or "mois" gets the 7-day range. An
// unreadable date gives a one-day range on the string as given.
std::pair<std::string, std::string> periode(const std::string& cle, const std::string& aujourdhui) {
    const auto t = jours::lire(aujourdhui);
    if (!t) return {aujourdhui, aujourdhui};
    if (cle == "30") return {jours::isoDuJour(jours::decaler(*t, -29)), aujourdhui};
    if (cle == "mois") return {jours::isoDuJour(jours::premierDuMois(*t)), aujourdhui};
    return {jours::isoDuJour(jours::decaler(*t, -6)), aujourdhui};
}

} // namespace ventes

namespace page_ventes {
namespace {

// Turns the lowercase weekday keys of the answer into capitalised labels. An unknown key is shown
// unchanged.
std::string libelleJour(const std::string& jour) {
    static const std::pair<const char*, const char*> noms[] = {
        {"lundi", "Lundi"},     {"mardi", "Mardi"},   {"mercredi", "Mercredi"}, {"jeudi", "Jeudi"},
        {"vendredi", "Vendredi"}, {"samedi", "Samedi"}, {"dimanche", "Dimanche"}};
    for (const auto& [cle, libelle] : noms)
        if (jour == cle) return libelle;
    return jour;
}

// A missing amount draws a zero-length bar, while the text is left to format::montant with the
// optional itself.
suivi::LigneBarre ligne(std::string libelle, std::optional<int64_t> ventes) {
    return {std::move(libelle), ventes.value_or(0), format::montant(ventes)};
}

// One bar per object under `cle`, labelled by its "nom" field, in the order of the answer.
std::vector<suivi::LigneBarre> noms(const Json& d, std::string_view cle) {
    std::vector<suivi::LigneBarre> l;
    for (const Json& e : lecture::objets(d, cle)) l.push_back(ligne(lecture::texte(e, "nom"), lecture::entier(e, "ventes")));
    return l;
}

PtrElement corps(const Json& d) {
    std::vector<suivi::LigneBarre> heures, semaine, plats, moyens;
    for (const Json& h : lecture::objets(d, "par_heure")) {
        const auto v = lecture::entier(h, "ventes");
        // Hours with no sales, or with a missing amount, are dropped. The hour label is taken as
        // an integer when it is one, else as text.
        if (v.value_or(0) > 0) {
            const Json* heure = lecture::membre(h, "heure");
            std::string libelle = heure && heure->is_number_integer() ? std::to_string(heure->get<int64_t>())
                                                                      : lecture::texte(h, "heure");
            heures.push_back(ligne(libelle + " h", v));
        }
    }
    bool semaineVendue = false;
    // Every weekday is kept, zeros included, so the week stays complete. The card only appears if
    // at least one day sold.
    for (const Json& j : lecture::objets(d, "par_jour_semaine")) {
        const auto v = lecture::entier(j, "ventes");
        semaineVendue = semaineVendue || v.value_or(0) > 0;
        semaine.push_back(ligne(libelleJour(lecture::texte(j, "jour")), v));
    }
    for (const Json& p : lecture::objets(d, "par_plat")) {
        // At most 15 dishes, taken in the order the answer gives them.
        if (plats.size() == 15) break;
        plats.push_back(ligne(lecture::texte(p, "nom") + " × " + std::to_string(lecture::entier(p, "quantite").value_or(0)),
                              lecture::entier(p, "ventes")));
    }
    // With no dish sold, the whole page becomes the empty message and the other sections are not
    // built.
    if (plats.empty())
        return cree<patron::VidePatron>("Pas de vente sur cette période", "Choisissez une période plus longue.");
    // "par_moyen" is an object keyed by means of payment. Only positive amounts make a bar.
    for (const auto& [cle, valeur] : lecture::objet(d, "par_moyen").items()) {
        const auto v = lecture::entier(valeur);
        if (v.value_or(0) > 0) moyens.push_back(ligne(libelleMoyen(cle), v));
    }
    // Largest amount first. The stable sort keeps the object's key order among equal amounts.
    std::stable_sort(moyens.begin(), moyens.end(), [](const auto& a, const auto& b) { return a.valeur > b.valeur; });
    const std::vector<suivi::LigneBarre> categories = noms(d, "par_categorie");
    const std::vector<suivi::LigneBarre> serveurs = noms(d, "par_serveur");

    Enfants cartes;
    // Adds a 16 px gap before every card but the first. Each card is keyed "carte:" plus its short
    // name.
    const auto carte = [&](const char* titre, std::vector<suivi::LigneBarre> l, QColor couleur, const char* cle) {
        if (!cartes.empty()) cartes.push_back(suivi::vide(16));
        cartes.push_back(cree<patron::CartePatron>(
            patron::ChampsCartePatron{.titre = titre, .contenu = cree<BarresVentes>(std::move(l), couleur)},
            Cle(std::string("carte:") + cle)));
    };
    if (!heures.empty()) carte("Par heure", heures, P::bleu, "heures");
    if (semaineVendue) carte("Par jour de la semaine", semaine, P::bleu, "semaine");
    if (!categories.empty()) carte("Par catégorie", categories, P::texteVert, "categories");
    // Always shown, since an empty dish list has already returned above.
    carte("Ce qui se vend le plus", plats, P::bleu, "plats");
    if (!serveurs.empty()) carte("Par membre de l’équipe", serveurs, P::rouge, "equipe");
    if (!moyens.empty()) carte("Encaissé par moyen de paiement", moyens, P::texteVert, "moyens");
    return suivi::pile(std::move(cartes));
}

class EtatVentes : public StateDe<PageVentes> {
public:
    std::string periode = "7";

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            // Until the owner state is open, the page renders as an empty box.
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            Enfants boutons;
            for (const auto& [cle, libelle] : {std::pair{"7", "7 jours"}, std::pair{"30", "30 jours"}, std::pair{"mois", "Ce mois"}}) {
                const std::string k = cle;
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = libelle,
                                 .variante = k == periode ? Variante::bleu : Variante::secondaire,
                                 .onTap = [this, k] { modifier([&] { periode = k; }); }},
                    Cle("periode:" + k)));
            }
            // The range is recomputed from today's date on every build.
            const auto [depuis, jusqu] = ventes::periode(periode, jours::isoDuJour(jours::aujourdhui()));
            return suivi::pile(
                {cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                     .titre = "Ventes en détail", .sousTitre = "Quand ça vend, ce qui se vend, qui vend."}),
                 cree<RangeeRepliee>(8, std::move(boutons)), suivi::vide(16),
                 controle::selonLecture(
                     {cheminPatron(*ouvert, "/rapports/detail?depuis=" + depuis + "&jusqu=" + jusqu), 0}, corps)});
        });
    }
};

} // namespace
} // namespace page_ventes

std::unique_ptr<State> PageVentes::creerEtat() const {
    return std::make_unique<page_ventes::EtatVentes>();
}
