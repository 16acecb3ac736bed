/*
 * Builds the waiter's screen: a bottom tab bar switches between the floor plan, takeaway orders,
 * alerts and the waiter's own cash drawer, and a table's detail is laid over them while a session
 * is open. EtatEcranServeur watches "/salle" and "/equipe/ma-caisse" and passes the room JSON to
 * the floor plan and the alert list. Both of those receive the same `ouvrir` callback, which
 * stores a session id and so opens the detail. Alert cards send their actions through agir.
 * AEmporter watches the open additions on its own. The alert count is kept between builds so the
 * phone vibrates only when it grows.
 */
#include "ecrans/serveur/ecran_serveur.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/entete.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/serveur/ma_caisse.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "ecrans/serveur/table_detail.h"
#include "etat/lectures.h"
#include "etat/plateforme.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/onglets.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/navigation/interception_retour.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {

// Maps an alert type to the phrase shown after the table in a card's title; an unknown type is
// shown as its raw string.
std::string phrase(const std::string& type) {
    if (type == "appel") return "appelle le serveur";
    if (type == "addition") return "demande l’addition";
    if (type == "emporter_pret") return "commande à emporter prête";
    if (type == "a_valider") return "1re commande à valider";
    if (type == "plat_epuise") return "plat épuisé à confirmer";
    return type;
}

// Scrolling column shared by the alert and takeaway lists: 16 by 12 padding, children 8 apart and
// stretched to the full width.
PtrElement colonneDefilante(Enfants enfants) {
    return cree<DefilementSimple>(cree<Rembourrage>(Marges::symetriques(16, 12),
                                                    colonne(std::move(enfants), 8, AlignementTransversal::etirer)));
}

// Builds one alert card: a title from the table and type, a second line from the dish and the
// alert's age, and the buttons that type calls for. Each action button's handler is passed through
// the occupation's `sur`. `cle` is the key built by Alertes::construire.
PtrElement carteAlerte(Json alerte, std::optional<std::string> session, std::function<void(const std::string&)> ouvrir,
                       std::string cle) {
    return cree<AvecOccupation>(
        [alerte = std::move(alerte), session = std::move(session), ouvrir = std::move(ouvrir)](Contexte& ctx,
                                                                                             Occupation& occupation) {
            const std::string type = lecture::texte(alerte, "type");
            const std::string table = lecture::texte(alerte, "table");
            // For example, an "emporter_pret" alert for table "12" gives "Commande 12 · commande à
            // emporter prête", and an "appel" alert with no table gives "Table ? · appelle le
            // serveur".
            std::string titre = type == "emporter_pret" ? "Commande " + table : "Table " + (table.empty() ? "?" : table);
            titre += " · " + phrase(type);
            std::string seconde;
            // The dish and " · " come first only when the alert names a dish; the age always
            // follows.
            if (const std::string plat = lecture::texte(alerte, "plat"); !plat.empty()) seconde = plat + " · ";
            seconde += Alertes::age(alerte);

            // The coroutine captures a pointer to this builder's context and reads the state scope
            // from it only when the action runs.
            Contexte* ici = &ctx;
            auto agirIci = [ici](std::string t, Json d, OptionsAgir o) -> QCoro::Task<> {
                co_await agir::agir(*ici, PorteeEtat::de(*ici), std::move(t), std::move(d), std::move(o));
            };
            Enfants boutons;
            // Calls and bill requests get "Voir" only when a session is known for the alert, and
            // always get "J’y vais", which sends "appel.traiter" with the alert's "appel" id.
            if (type == "appel" || type == "addition") {
                if (session)
                    boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Voir",
                                                                .variante = Variante::secondaire,
                                                                .onTap = [ouvrir, s = *session] {
                                                                    if (ouvrir) ouvrir(s);
                                                                }},
                                                   Cle("voir")));
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = "J’y vais",
                                 .variante = Variante::bleu,
                                 .onTap = occupation.sur([agirIci, a = lecture::texte(alerte, "appel")] {
                                     return agirIci("appel.traiter", Json{{"appel", a}}, {.succes = "Noté"});
                                 })},
                    Cle("j-y-vais")));
            } else if (type == "a_valider") {
                // A first order waiting for validation sends "commande.valider" with the alert's
                // "commande" id after a confirmation titled "Valider la commande".
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = "Valider",
                                 .variante = Variante::bleu,
                                 .onTap = occupation.sur([agirIci, c = lecture::texte(alerte, "commande")] {
                                     return agirIci("commande.valider", Json{{"commande", c}},
                                                    {.titre = "Valider la commande", .succes = "Envoyée en cuisine"});
                                 })},
                    Cle("valider")));
            } else if (type == "plat_epuise") {
                // A sold-out dish sends its "ligne" id as a one-element "lignes" array, after
                // asking whether the client was told.
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = "Client prévenu",
                                 .variante = Variante::danger,
                                 .onTap = occupation.sur([agirIci, l = lecture::texte(alerte, "ligne")] {
                                     return agirIci("ligne.confirmer_epuisee", Json{{"lignes", Json::array({l})}},
                                                    {.titre = "Plat épuisé",
                                                     .description = "Vous avez prévenu le client ?",
                                                     .succes = "Retiré de l’addition"});
                                 })},
                    Cle("client-previent")));
            }
            // The text column takes the spare width; the buttons, if any, sit to its right.
            Enfants rangee{cree<Etendu>(colonne(
                Enfants{texte(titre, {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                        texte(seconde, {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})},
                0, AlignementTransversal::debut))};
            // "emporter_pret" and unknown types get no buttons, so their card holds only the text.
            if (!boutons.empty()) rangee.push_back(moteur::rangee(std::move(boutons), 8));
            // Calls and bill requests stand out on the error background; every other card is
            // white.
            const bool rouge = type == "appel" || type == "addition";
            return cree<Carte>(moteur::rangee(std::move(rangee), 12),
                               rouge ? Couleur(Couleurs::fondErreur.rgba()) : Couleur(Couleurs::blanc.rgba()));
        },
        Cle(std::move(cle)));
}

} // namespace

// Prefers the alert's own "session". Otherwise it takes the first table whose "nom_affiche" equals
// the alert's "table". That table's session is returned only if it is non-empty, and no matching
// table gives nothing.
std::optional<std::string> Alertes::sessionDe(const Json& alerte, const std::optional<Json>& salle) {
    if (const std::string s = lecture::texte(alerte, "session"); !s.empty()) return s;
    const std::string table = lecture::texte(alerte, "table");
    for (const Json& t : tablesDe(salle))
        if (lecture::texte(t, "nom_affiche") == table) {
            const std::string s = lecture::texte(t, "session");
            return s.empty() ? std::nullopt : std::optional<std::string>(s);
        }
    return std::nullopt;
}

// An empty result from format::depuis, or "à l’instant", gives "à l’instant"; any other text X
// gives "il y a X".
std::string Alertes::age(const Json& alerte) {
    const std::string depuis = format::depuis(lecture::texte(alerte, "cree_le"));
    if (depuis.empty() || depuis == "à l’instant") return "à l’instant";
    return "il y a " + depuis;
}

PtrElement Alertes::construire(Contexte&) const {
    // Without room data the list is empty and only the empty-state card shows.
    const auto alertes = salle ? lecture::objets(*salle, "alertes") : decltype(lecture::objets(Json())){};
    Enfants cartes;
    if (alertes.empty())
        cartes.push_back(cree<::Vide>("Aucune alerte", "Le téléphone vibre quand une table appelle ou qu’une commande est prête."));
    // Each key joins the type, the concatenated "appel", "commande" and "ligne" ids, and the
    // index. An "appel" alert with id "a1" at index 0 gives "alerte:appel:a1:0". The index keeps
    // keys apart when two alerts share type and ids.
    for (size_t i = 0; i < alertes.size(); ++i) {
        const Json& a = alertes[i];
        cartes.push_back(carteAlerte(a, sessionDe(a, salle), ouvrir,
                                     "alerte:" + lecture::texte(a, "type") + ":" + lecture::texte(a, "appel") +
                                         lecture::texte(a, "commande") + lecture::texte(a, "ligne") + ":" +
                                         std::to_string(i)));
    }
    // The subtitle counts the alerts, e.g. 3 alerts give "3 à traiter".
    return colonne(Enfants{cree<Entete>("Alertes", alertes.empty() ? "Tout est calme"
                                                                   : std::to_string(alertes.size()) + " à traiter"),
                           cree<Bandeau>(), cree<Etendu>(colonneDefilante(std::move(cartes)))},
                   0, AlignementTransversal::etirer);
}

PtrElement AEmporter::construire(Contexte&) const {
    // Rebuilds whenever the watched open-additions list changes; additions of type "table" are
    // left out, since tables appear on the floor plan.
    return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
        std::vector<Json> additions;
        try {
            if (auto liste = LectureJson::liste(s.surveiller(lectureProvider("/caisse/additions-ouvertes"))))
                for (const Json& a : *liste)
                    if (lecture::texte(a, "type") != "table") additions.push_back(a);
        } catch (const std::exception&) {
            // a list of another shape shows as empty
        }
        Enfants cartes;
        if (additions.empty()) cartes.push_back(cree<::Vide>("Aucune commande en cours"));
        // Each card shows the reference in title size, then "À emporter" for type "emporter" and
        // "Comptoir" for any other type, then the time since "depuis". The amount still to pay is
        // on the right, with 0 when it is absent.
        for (const Json& a : additions) {
            auto gauche = cree<Texte>(
                SpanTexte(QString::fromStdString(lecture::texte(a, "reference")),
                          jetons::texte(jetons::t24, {.titre = true}),
                          {SpanTexte(QString::fromStdString(
                                         "  " + std::string(lecture::texte(a, "type") == "emporter" ? "À emporter" : "Comptoir") +
                                         " · " + format::depuis(lecture::texte(a, "depuis"))),
                                     jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600}))}));
            cartes.push_back(cree<Carte>(
                rangee(Enfants{cree<Etendu>(std::move(gauche)),
                               texte(format::montant(lecture::entier(a, "reste_a_payer").value_or(0)),
                                     {.style = jetons::texte(jetons::t16, {.graisse = 800})})},
                       12)));
        }
        // The note about the till is added after the cards in every case, including when the list
        // is empty.
        cartes.push_back(cree<Rembourrage>(
            Marges{0, 8, 0, 0}, texte("L’encaissement et la remise au client se font à la caisse.",
                                      {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})));
        return colonne(Enfants{cree<Entete>("À emporter", "Commandes à emporter et ventes au comptoir en cours"),
                               cree<Bandeau>(), cree<Etendu>(colonneDefilante(std::move(cartes)))},
                       0, AlignementTransversal::etirer);
    });
}

namespace {

// Holds the open tab, the session whose detail is shown (none: no detail), and the alert count
// seen at the previous build.
class EtatEcranServeur : public StateDe<EcranServeur> {
public:
    OngletServeur onglet = OngletServeur::salle;
    std::optional<std::string> session;
    size_t alertesVues = 0;

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto& lectureSalle = s.surveiller(lectureProvider("/salle"));
            const std::optional<Json> salle = LectureJson::objetOuRien(lectureSalle);
            const std::optional<Json> caisse = LectureJson::objetOuRien(s.surveiller(lectureProvider("/equipe/ma-caisse")));
            const size_t alertes = salle ? lecture::objets(*salle, "alertes").size() : 0;
            // Vibrates only when the count rises above the last one seen. The first build with
            // alerts vibrates too, since the count starts at 0; a steady or falling count does
            // not.
            if (alertes > alertesVues) {
                const auto plateforme = PorteeEtat::de(contexte()).lire(plateformeProvider);
                if (plateforme && plateforme->haptique) plateforme->haptique->vibrer();
            }
            // Recorded on every build so that a later rise is measured from the current count.
            alertesVues = alertes;

            // Each callback here changes state only while the guard taken from garde() holds, and
            // goes through modifier so the screen rebuilds.
            auto ouvrir = [g = garde(), this](const std::string& id) {
                if (g) modifier([&] { session = id; });
            };
            PtrElement corps;
            switch (onglet) {
            case OngletServeur::salle:
                corps = cree<PlanDeSalle>(salle, LectureJson::messageErreur(lectureSalle), ouvrir, Cle("salle"));
                break;
            case OngletServeur::emporter: corps = cree<AEmporter>(Cle("emporter")); break;
            case OngletServeur::alertes: corps = cree<Alertes>(salle, ouvrir, Cle("alertes")); break;
            case OngletServeur::caisse: corps = cree<MaCaisse>(caisse, Cle("caisse")); break;
            }
            // Only the Alertes tab carries a badge, and that badge is the current alert count.
            auto barre = cree<BarreBas<OngletServeur>>(
                std::vector<std::tuple<OngletServeur, std::string, int>>{
                    {OngletServeur::salle, "Salle", 0},
                    {OngletServeur::emporter, "À emporter", 0},
                    {OngletServeur::alertes, "Alertes", static_cast<int>(alertes)},
                    {OngletServeur::caisse, "Ma caisse", 0}},
                onglet, [g = garde(), this](const OngletServeur& o) {
                    if (g) modifier([&] { onglet = o; });
                });
            Enfants couches{boite({.couleur = Couleurs::fond.rgba(),
                                   .enfant = colonne(Enfants{cree<Etendu>(std::move(corps)), std::move(barre)}, 0,
                                                     AlignementTransversal::etirer)})};
            // The detail is a second layer pinned to all four edges above the tabs. Its key
            // includes the session id, so opening another table gives a new key.
            if (session) {
                std::optional<std::string> idCaisse;
                // The cash drawer's id is passed on only when "/equipe/ma-caisse" gave an object
                // with a non-empty "id".
                if (caisse)
                    if (std::string id = lecture::texte(*caisse, "id"); !id.empty()) idCaisse = id;
                couches.push_back(cree<Positionne>(
                    Bords{.gauche = 0, .haut = 0, .droite = 0, .bas = 0},
                    cree<TableDetail>(*session, salle,
                                      [g = garde(), this] {
                                          if (g) modifier([&] { session.reset(); });
                                      },
                                      idCaisse, Cle("detail:" + *session))));
            }
            // The back gesture is intercepted only while a detail is open, and then it closes the
            // detail instead of leaving the screen.
            return cree<InterceptionRetour>(session.has_value(),
                                            [g = garde(), this] {
                                                if (g) modifier([&] { session.reset(); });
                                            },
                                            cree<Pile>(std::move(couches), Alignement::hautGauche(), AjustementPile::etendre));
        });
    }
};

} // namespace

// Each state starts on the floor-plan tab with no detail open and no alerts counted.
std::unique_ptr<State> EcranServeur::creerEtat() const {
    return std::make_unique<EtatEcranServeur>();
}
