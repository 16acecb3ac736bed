/*
 * Shows the register closings of the chosen venue for one working day, one card per closing. The
 * state keeps only the picked day. An empty day leaves the `date_journee` parameter off the
 * address, so the server decides which day it sends. Picking another day through the day field
 * changes the address, and `controle::selonLecture` renders whatever list comes back: a two-column
 * grid on wide screens, a stack otherwise.
 */
#include "patron/suivi/page_clotures.h"

#include "noyau/libelles.h"
#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/kit/elements.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;
namespace P = CouleursPatron;

namespace page_clotures {
namespace {

// A label that takes the free width, 8 px of space, then the amount in heavier ink. The amount
// stays optional, so a missing figure goes to `format::montant` as it is.
PtrElement ligne(std::string libelle, std::optional<int64_t> montant) {
    return rangee({cree<Etendu>(texte(std::move(libelle), {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 600)})),
                   cree<BoiteTaillee>(8.0, std::nullopt),
                   texte(format::montant(montant), {.style = jetons::texteEn(jetons::t(14, 20), P::encre, 800)})});
}

// Builds one closing card. The gap defaults to 0 when absent, which shows the green badge; any
// other value, positive or negative, shows in an alert badge. The late-count badge needs a boolean
// true, so a missing or non-boolean member adds nothing.
PtrElement cloture(const Json& c, size_t i) {
    const int64_t ecart = lecture::entier(c, "ecart").value_or(0);
    const Json* tardive = lecture::membre(c, "tardive");
    Enfants tete{cree<Etendu>(texte(lecture::texte(lecture::objet(c, "membre"), "nom_affiche"),
                                    {.style = jetons::texteEn(jetons::t(16, 24), P::encre, 800)}))};
    if (tardive && tardive->is_boolean() && tardive->get<bool>())
        tete.push_back(cree<patron::BadgePatron>("Comptage tardif", patron::TonBadge::attente));
    tete.push_back(ecart == 0 ? cree<patron::BadgePatron>("Juste", patron::TonBadge::vert)
                              : cree<patron::BadgePatron>("Écart " + format::montant(ecart), patron::TonBadge::alerte));
    Enfants lignes{rangee(std::move(tete), 8), suivi::vide(8), ligne("Fond de caisse", lecture::entier(c, "fond")),
                   suivi::vide(4), ligne("Espèces attendues", lecture::entier(c, "attendu_especes")), suivi::vide(4),
                   ligne("Espèces comptées", lecture::entier(c, "compte_especes"))};
    // One line per entry of the `mobile_money` object, in the object's own key order, labelled
    // through `libelleMoyen`.
    for (const auto& [cle, valeur] : lecture::objet(c, "mobile_money").items()) {
        lignes.push_back(suivi::vide(4));
        lignes.push_back(ligne(libelleMoyen(cle), lecture::entier(valeur)));
    }
    // The explanation box appears only when the text is non-empty. The validator is appended only
    // when it is a string.
    if (const std::string explication = lecture::texte(c, "explication"); !explication.empty()) {
        std::string t = "« " + explication + " »";
        if (const Json* v = lecture::membre(c, "validateur"); v && v->is_string())
            t += " · validé par " + v->get<std::string>();
        lignes.push_back(suivi::vide(8));
        lignes.push_back(boite({.remplissage = Marges::symetriques(12, 10),
                                .decoration = DecorationBoite{.couleur = P::fondAttente.rgba(), .rayons = Rayons::tous(10)},
                                .enfant = texte(t, {.style = jetons::texteEn(jetons::t(14, 20), P::encre)})}));
    }
    // Cards are keyed by their position in the list, so a card keeps its identity only as long as
    // the server keeps the same order.
    return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = suivi::pile(std::move(lignes))},
                                     Cle("cloture:" + std::to_string(i)));
}

class EtatClotures : public StateDe<PageClotures> {
public:
    std::string journee;
    Occupation occupation{*this};

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            // Before the owner session is open there is nothing to show, so the page renders as an
            // empty zero-size box.
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const bool large = patron::ecranLarge(ctx);
            // After the picker returns, the guard confirms the state still exists. A dismissed
            // picker yields no choice and leaves the day unchanged.
            auto choisir = [this] {
                occupation.lancer([this]() -> moteur::TacheLiee {
                    const Garde g = garde();
                    const auto choix = co_await patron::choisirJour(contexte(), journee);
                    if (!g || !choix) co_return;
                    modifier([&] { journee = *choix; });
                });
            };
            PtrElement jour = rangee({texte("Journée", {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)}),
                                      cree<BoiteTaillee>(8.0, std::nullopt),
                                      cree<patron::ChampJour>(journee, "Journée", choisir, std::nullopt, Cle("champ-journee"))},
                                     0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
            std::string chemin = cheminPatron(*ouvert, "/clotures");
            if (!journee.empty()) chemin += "?date_journee=" + journee;
            return suivi::pile(
                {cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                     .titre = "Clôtures de caisse",
                     .sousTitre = "Serveur par serveur, caisse par caisse : espèces comptées sans voir l’attendu.",
                     .action = jour}),
                 controle::selonLecture({chemin, 0}, [large](const Json& liste) -> PtrElement {
                     Enfants cartes;
                     size_t i = 0;
                     for (const Json& c : lecture::objets(liste)) cartes.push_back(cloture(c, i++));
                     // An empty list, or one holding no objects, shows the empty-day message
                     // instead of a grid or stack.
                     if (cartes.empty()) return cree<patron::VidePatron>("Aucune clôture pour cette journée");
                     if (large) return cree<Grille>(2, 12, std::move(cartes), false);
                     return suivi::pile(std::move(cartes), 12);
                 })});
        });
    }
};

} // namespace
} // namespace page_clotures

std::unique_ptr<State> PageClotures::creerEtat() const {
    return std::make_unique<page_clotures::EtatClotures>();
}
